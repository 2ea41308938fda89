/*
 * Starts and stops the headless program around a test, records the events the dispatcher passes,
 * builds scripted frames and gives file tests a folder of their own. The dispatcher's hook is a
 * static function with no object, so it finds its log through one file-level pointer, and one
 * EventLog can record at a time. TempFolder changes the current folder of the whole process and
 * puts the old one back when it ends.
 */
#include "gwtest.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace gwtest {

void HeadlessTest::SetUp() {
    GWHeadlessConfig config = Config();
    ASSERT_TRUE(GWHeadlessStart(&config, CommandLine()));
}

void HeadlessTest::TearDown() { GWHeadlessStop(); }

namespace {
EventLog *currentLog = nullptr;
}

EventLog::EventLog() {
    currentLog = this;
    RsEventHandlerSetHook(Hook);
}

EventLog::~EventLog() {
    // Unhooks before clearing the pointer: Hook uses currentLog without a null check.
    RsEventHandlerSetHook(nullptr);
    currentLog = nullptr;
}

void EventLog::Hook(RsEvent event, void *param, RsEventStatus answer) {
    SeenEvent seen{event, answer, ""};
    // Copies the string, so the log does not depend on the sender's buffer. The parameters of
    // other events are not read as text.
    if (event == rsFILEARGUMENT && param != nullptr) seen.text = (const char *)param;
    currentLog->events_.push_back(seen);
}

std::vector<RsEvent> EventLog::Numbers() const {
    std::vector<RsEvent> numbers;
    for (const SeenEvent &seen : events_) numbers.push_back(seen.event);
    return numbers;
}

GWHeadlessFrame Frame(std::initializer_list<int> held, RwUInt8 flags) {
    GWHeadlessFrame frame;
    std::memset(&frame, 0, sizeof frame);
    // Each code is used directly as an index into keys, so it must lie inside that array.
    for (int code : held) frame.keys[code] = 0x80;
    frame.flags = flags;
    return frame;
}

TempFolder::TempFolder() {
    namespace fs = std::filesystem;
    previous_ = fs::current_path().string();
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); attempt++) {
        fs::path candidate = fs::temp_directory_path() / ("gwcore." + std::to_string(random()));
        // create_directory answers false for a folder that already exists, so path_ is set just
        // for one made here, and a name clash leads to another try.
        if (fs::create_directory(candidate)) path_ = candidate.string();
    }
    if (path_.empty()) ADD_FAILURE() << "no temporary folder";
    fs::current_path(path_);
}

TempFolder::~TempFolder() {
    namespace fs = std::filesystem;
    // Leaves the folder before deleting it, because Windows does not remove a process's current
    // folder. The error_code form reports a failed delete without throwing out of the destructor.
    fs::current_path(previous_);
    std::error_code error;
    fs::remove_all(path_, error);
}

void TempFolder::Write(const std::string &name, const std::string &bytes) const {
    namespace fs = std::filesystem;
    fs::path file = fs::path(path_) / name;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string TempFolder::Read(const std::string &name) const {
    std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace gwtest
