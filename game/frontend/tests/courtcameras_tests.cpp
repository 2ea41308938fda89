// The build's game folder seen through the match camera: on each court,
// every place the camera takes (the play view across the court, the bonus
// view, every step of the close-up paths at both ends and on both
// alternates) stands clear of the court's world and of the set pieces and
// the cup placed as a match places them, has a clear line to the middle of
// the court, and shows what it must the right way up inside its view
// window: the court and both players in the play view, the bonus point,
// the player of a close-up.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "assets.h"
#include "frontend.h"
#include "gamedata.h"
#include "match.h"
#include "matchcam.h"
#include "matchtest.h"
#include "rpcollision.h"
#include "rwframe.h"
#include "setpieces.h"

#ifdef KZ_GAME_FOLDER

namespace {

// The middle of the court, just over the net's band.
const RwV3d kCourtCentre = {0.0f, 5.0f, 0.0f};
// Half a player's height: the point of a player that must be seen.
const RwReal kBodyMiddle = 5.0f;
// Nothing of the scenery may come nearer the camera than this.
const RwReal kClearance = 1.5f;
// Start places (x 0, z 23 at the positive-z end) and the winner's lap.
const RwReal kStartZ = 23.0f;
const RwReal kLapHalfWidth = 25.0f, kLapHalfDepth = 16.0f, kLapCentreZ = 20.0f;

RwV3d add(const RwV3d &a, const RwV3d &b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }

RpCollisionTriangle *countTriangle(RpIntersection *, RpWorldSector *, RpCollisionTriangle *triangle, RwReal, void *data) {
    ++*(int *)data;
    return triangle;
}

// The polygons of the match's world that `query` meets.
int worldPolygons(RpIntersection *query) {
    int count = 0;
    RpWorldForAllIntersections(GWWorld, query, countTriangle, &count);
    return count;
}

RpCollisionTriangle *countAtomicTriangle(RpIntersection *, RpCollisionTriangle *triangle, RwReal, void *data) {
    ++*(int *)data;
    return triangle;
}

struct AtomicHits {
    std::vector<RpAtomic *> atomics;
};

RpAtomic *collectAtomic(RpIntersection *, RpWorldSector *, RpAtomic *atomic, RwReal, void *data) {
    ((AtomicHits *)data)->atomics.push_back(atomic);
    return atomic;
}

// The camera as the match left it, in court coordinates.
struct View {
    RwV3d pos, right, up, at;
    RwV2d window;
};

class CourtCameras : public matchtest::GameFolderHarness {
protected:
    CourtCameras() : GameFolderHarness(KZ_GAME_FOLDER) {}

    // The court loaded, its set pieces placed as the match's set-up
    // places them.
    void PlaceCourt(int court) {
        LoadCourt(court);
        if (HasFatalFailure()) return;
        ASSERT_NE(nullptr, GWWorld);
        MatchCamInit();
        CourtNetWobble(0);
        CourtFrameAnim(0);
        CourtBonusEvent(0);
        CourtCannonEvent(0);
        origin_ = *RpWorldGetOrigin(GWWorld);
        // The pieces placed: their atomics take their world bounds and sectors.
        rwFrameSyncDirty();
        // The close-ups stand where the test puts them on their paths.
        FrameTime = 0.0f;
    }

    void FreeCourt() {
        CourtCannonEvent(1);
        CourtBonusEvent(1);
        CourtFrameAnim(2);
        CourtNetWobble(3);
        AssetFreeCourt();
    }

    View Camera() const {
        RwCamera *camera = GWCameraTable[CourtCamera].camera;
        const RwMatrix *m = RwFrameGetMatrix(RwCameraGetFrame(camera));
        View v;
        v.pos = RwV3d{m->pos.x - origin_.x, m->pos.y - origin_.y, m->pos.z - origin_.z};
        v.right = m->right;
        v.up = m->up;
        v.at = m->at;
        v.window = *RwCameraGetViewWindow(camera);
        return v;
    }

    // What stands in the way of the camera at `view`, or between it and
    // `point`, as the engine's collision queries see it; empty when clear.
    std::string Obstacles(const View &view, const RwV3d &point) {
        std::ostringstream out;
        const RwV3d camera = add(view.pos, origin_);
        // The scenery's polygons about the camera.
        RpIntersection near;
        near.type = rpINTERSECTSPHERE;
        near.t.sphere.center = camera;
        near.t.sphere.radius = kClearance;
        if (worldPolygons(&near) > 0) out << " world polygons within " << kClearance << ";";
        // The line is drawn toward the camera: it enters whatever the
        // camera stands in or looks through (faces are hit from the front).
        RpIntersection line;
        line.type = rpINTERSECTLINE;
        line.t.line.start = add(point, origin_);
        line.t.line.end = camera;
        if (const int crossed = worldPolygons(&line)) out << " " << crossed << " world polygons on the line;";
        // The set pieces: the camera outside each one's bounds, and none of
        // their triangles on the line.
        RpIntersection at;
        at.type = rpINTERSECTPOINT;
        at.t.point = camera;
        AtomicHits inside;
        RpWorldForAllAtomicIntersections(GWWorld, &at, collectAtomic, &inside);
        for (RpAtomic *atomic : inside.atomics) {
            const RwSphere *bounds = rpAtomicCalcWorldBoundingSphere(atomic);
            out << " inside the bounds of a model, radius " << bounds->radius << " about ("
                << bounds->center.x - origin_.x << ", " << bounds->center.y - origin_.y << ", "
                << bounds->center.z - origin_.z << ");";
        }
        AtomicHits along;
        RpWorldForAllAtomicIntersections(GWWorld, &line, collectAtomic, &along);
        for (RpAtomic *atomic : along.atomics) {
            int hits = 0;
            RpAtomicForAllIntersections(atomic, &line, countAtomicTriangle, &hits);
            if (hits > 0) out << " a model's " << hits << " triangles on the line;";
        }
        return out.str();
    }

    // The queries find the scenery: a camera put into the umpire's head,
    // a stand or the scoreboard is reported, one over the baseline is not.
    void ExpectObstaclesFound() {
        struct Case {
            const char *where;
            RwV3d pos;
            const char *found;
        } cases[] = {
            {"in the umpire's head", {-30.4f, 11.0f, 0.0f}, "world polygons within"},
            {"deep in the far stand", {0.0f, 4.0f, -73.0f}, "world polygons on the line"},
            {"in the scoreboard", {40.0f, 14.0f, -20.0f}, "inside the bounds of"},
            {"behind the scoreboard", {46.0f, 14.0f, -20.0f}, "triangles on the line"},
            {"over the near baseline", {0.0f, 20.0f, 60.0f}, ""},
        };
        for (const Case &c : cases) {
            View v{};
            v.pos = c.pos;
            const std::string found = Obstacles(v, kCourtCentre);
            if (c.found[0] == 0)
                EXPECT_EQ(found, "") << c.where;
            else
                EXPECT_NE(found.find(c.found), std::string::npos) << c.where << ":" << found;
        }
    }

    // Whether `point` is in front of the camera, inside its view window,
    // with the camera upright; else what is wrong.
    static std::string Unseen(const View &view, const RwV3d &point) {
        std::ostringstream out;
        const RwV3d d = {point.x - view.pos.x, point.y - view.pos.y, point.z - view.pos.z};
        const RwReal ahead = RwV3dDotProduct(&d, &view.at);
        if (view.up.y <= 0.0f) out << " upside down (up.y " << view.up.y << ");";
        if (ahead <= 0.0f) {
            out << " behind the camera;";
        } else {
            const RwReal across = RwV3dDotProduct(&d, &view.right) / ahead;
            const RwReal upward = RwV3dDotProduct(&d, &view.up) / ahead;
            if (std::fabs(across) > view.window.x || std::fabs(upward) > view.window.y)
                out << " outside the view window (" << across << ", " << upward << ");";
        }
        return out.str();
    }

    RwV3d origin_{};
};

std::string where(const View &v) {
    std::ostringstream out;
    out << "camera (" << v.pos.x << ", " << v.pos.y << ", " << v.pos.z << ")";
    return out.str();
}

TEST_F(CourtCameras, EveryViewOnEachCourtIsClearAndSeesItsAim) {
    std::vector<std::string> faults;
    int views = 0;
    auto check = [&](const std::string &what, const View &v, const std::string &fault) {
        views++;
        if (!fault.empty()) faults.push_back(what + ", " + where(v) + ":" + fault);
    };
    for (int court = 1; court <= 3; court++) {
        PlaceCourt(court);
        if (HasFatalFailure()) return;
        if (court == 1) ExpectObstaclesFound();
        const std::string name = "court " + std::to_string(court) + ", ";

        // The play view (also the view of a game won), the ball out of
        // play, with the player at the positive-z end anywhere across the
        // court: the court and both players, wherever they stand in their
        // halves.
        PlayerRecord[0].nearEnd = 1;
        PlayerRecord[1].nearEnd = 0;
        PlayerScreenSide[0] = 0;
        PlayerScreenSide[1] = 1;
        Ball.inPlay = 0;
        MatchCam.mode = MATCHCAM_PLAY;
        MatchCam.effects = 0;
        const RwReal across[] = {CourtParams.xMin, 0.0f, CourtParams.xMax};
        for (RwReal nearX : across) {
            PlayerRecord[0].pos[0] = nearX;
            MatchCamUpdate();
            const View v = Camera();
            std::string fault = Obstacles(v, kCourtCentre) + Unseen(v, kCourtCentre);
            for (RwReal depth : {0.1f, 1.0f}) {
                fault += Unseen(v, RwV3d{nearX, kBodyMiddle, CourtParams.zMax * depth});
                for (RwReal farX : across) fault += Unseen(v, RwV3d{farX, kBodyMiddle, CourtParams.zMin * depth});
            }
            check(name + "play view", v, fault);
        }

        // The bonus view: a clear line to the court and its point in view.
        MatchCamSetEffect(MATCHCAM_BONUS);
        MatchCamUpdate();
        MatchCamClearEffect(MATCHCAM_BONUS);
        const View bonus = Camera();
        const float *look = CourtCamTable.bonusLookAt;
        check(name + "bonus view", bonus, Obstacles(bonus, kCourtCentre) + Unseen(bonus, RwV3d{look[0], look[1], look[2]}));

        // The close-ups: the loser (mode 3) on its start place under the
        // weight, the winner (mode 2) anywhere on its lap with the cup at
        // its end, at either end, on both alternate paths, along the whole
        // travel.
        for (uint8_t mode : {MATCHCAM_LOSER, MATCHCAM_WINNER}) {
            for (uint8_t end = 0; end < 2; end++) {
                const RwReal sign = end == 0 ? 1.0f : -1.0f;
                std::vector<RwV3d> places;
                if (mode == MATCHCAM_LOSER) {
                    places.push_back(RwV3d{0.0f, 0.0f, sign * kStartZ});
                } else {
                    MatchCup(0, end);
                    rwFrameSyncDirty();
                    for (int s = 0; s < 16; s++) {
                        const RwReal a = 3.14159265f * (RwReal)s / 8.0f;
                        places.push_back(RwV3d{kLapHalfWidth * std::sin(a), 0.0f, kLapHalfDepth * std::cos(a) + sign * kLapCentreZ});
                    }
                }
                for (uint8_t alternate = 0; alternate < 2; alternate++) {
                    for (int step = 0; step <= 8; step++) {
                        for (const RwV3d &place : places) {
                            PlayerScreenSide[1] = end;
                            PlayerRecord[1].pos[0] = place.x;
                            PlayerRecord[1].pos[1] = place.y;
                            PlayerRecord[1].pos[2] = place.z;
                            MatchCam.mode = mode;
                            MatchCam.target = 1;
                            MatchCam.alternate = alternate;
                            MatchCam.t = (RwReal)step / 8.0f;
                            MatchCamUpdate();
                            const View v = Camera();
                            const RwV3d body = {place.x, place.y + kBodyMiddle, place.z};
                            std::ostringstream what;
                            what << name << (mode == MATCHCAM_LOSER ? "loser" : "winner") << " close-up, end " << (int)end
                                 << ", alternate " << (int)alternate << ", t " << MatchCam.t << ", the player at ("
                                 << place.x << ", " << place.z << ")";
                            check(what.str(), v, Obstacles(v, kCourtCentre) + Obstacles(v, body) + Unseen(v, body));
                        }
                    }
                }
                MatchCup(2, 0);
            }
        }
        FreeCourt();
    }
    std::ostringstream shown;
    for (size_t i = 0; i < faults.size() && i < 40; i++) shown << "\n  " << faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << views << " views are blocked or miss their aim:"
                                << shown.str();
}

}  // namespace

#endif  // KZ_GAME_FOLDER
