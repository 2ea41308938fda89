// Zip archives with compressed, encrypted and data-descriptor members, made
// in memory for the extraction tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "method_encoders.h"

struct ItemSpec {
    std::string name{};
    Bytes plain{};
    int method = 8;            // 0, 1, 2-5, 6 or 8; others store plain as it is
    int level = 6;             // deflate level
    uint16_t flags = 0;        // implode's bits 1 and 2; bits 0 and 3 follow password/descriptor
    bool descriptor = false;   // sizes and CRC after the data (flag bit 3)
    std::string password{};    // traditional encryption when not empty
    uint32_t externalAttr = 0x20;
    uint16_t time = 0x6C21;
    uint16_t date = 0x5A8F;
    // When set, replace what the headers state.
    int64_t statedSize = -1;
    int64_t statedCompressed = -1;
    Bytes packed{};            // when not empty, the member's data as it stands
};

// The compressed data of an item by its method (packed when given).
Bytes ItemPack(const ItemSpec &item);

// The archive: local headers, data (and descriptors), directory, end record.
Bytes ItemArchive(const std::vector<ItemSpec> &items);
