// The storm fight of stage 43 played by keys to the middle battle, in a
// program of its own: Capt. Pipt strikes the storm once, then stands at the
// left end of the arena's floor, where the storm's shots, drifting towards
// it, fall off the floor past the mice that its spawner lets out beside that
// end; now and then two shots fall off close together, and a mouse meets
// both in one frame.
#include "tests/game/bosses/encounters/Boss6Play.h"

#include <algorithm>
#include <vector>

namespace {

using namespace gametest::boss6;

// The frames Capt. Pipt may take over one strike, and the frames it then
// stands at the floor's end watching the mice and shots meet.
constexpr int kStrikeFrames = 3000;
constexpr int kWatchFrames = 6000;
// Whether two shots fall off the floor's end together as a mouse comes out
// there follows from where the storm and its shots stood at each strike, so
// a battle gives such a meeting or not as a whole. The fight is played again
// from the room's start at most so many times, Capt. Pipt standing so many
// frames longer each time before its first strike (a few frames change
// where the storm is when its patrol speeds up).
constexpr int kBattles = 10;
constexpr int kLaterEachBattle = 4;

// An instance as it was before a frame: where it stood, its box about that
// point, and its hit points.
struct Before {
    double id, x, y, left, top, right, bottom, hp;
};
struct Box2 {
    double left, top, right, bottom;
    bool Meets(const Box2& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};
// A shot that met a mouse in the frame: its place among the shots as the
// game visits them, whether it was hurt (it lost hit points, or was beaten
// and is gone), and its hit points before and after the frame.
struct Met {
    int order;
    bool hurt;
    double hpBefore, hpAfter;
};

class MicePair : public Boss6Encounter {
protected:
    // The instances of object in the order the game's own visits of them
    // take (a `with` over the object).
    std::vector<Before> Snapshot(int32_t object) {
        std::vector<Before> all;
        for (auto each : F().With(Obj(object))) {
            (void)each;
            const Val i = F().self[id];
            const double x0 = V(i, x), y0 = V(i, y);
            all.push_back({ToReal(i), x0, y0, V(i, bbox_left) - x0, V(i, bbox_top) - y0, V(i, bbox_right) - x0,
                           V(i, bbox_bottom) - y0, V(i, hp)});
        }
        return all;
    }
    bool Alive(double which) {
        return IsTrue(F().Call(fn::instance_exists, kwl::Frame::AssetRef(REF_INSTANCE, int32_t(which))));
    }
    // The death actors made since the last call, of the enemies of object.
    struct Death {
        double x, y;
    };
    std::vector<Death> NewDeaths(int32_t object) {
        std::vector<Death> made;
        ForEach(a::pEnemyDeath, [&](const Val& d) {
            if (V(d, target_Object) != object || !m_deaths.insert(ToReal(F().Of(d)[id])).second) return;
            made.push_back({V(d, x), V(d, y)});
        });
        return made;
    }
    void ForgetDeaths() {
        NewDeaths(a::kTrackReplacement);
        NewDeaths(a::kNoBonusC);
    }
    // The instance of before nearest to the point that no longer is.
    const Before* Gone(const std::vector<Before>& before, double px, double py) {
        const Before* nearest = nullptr;
        double best = 1e9;
        for (const Before& b : before) {
            const double d = std::abs(b.x - px) + std::abs(b.y - py);
            if (!Alive(b.id) && d < best) {
                best = d;
                nearest = &b;
            }
        }
        return nearest;
    }
    // One frame watched: the shots that a mouse beaten in it met, in the
    // order the game visits the shots (empty when no mouse was beaten).
    std::vector<Met> WatchedFrame() {
        const std::vector<Before> mice = Snapshot(a::kTrackReplacement);
        const std::vector<Before> shots = Snapshot(a::kNoBonusC);
        G().Frames(1);
        const std::vector<Death> shotDeaths = NewDeaths(a::kNoBonusC);
        std::vector<Met> most;
        for (const Death& m : NewDeaths(a::kTrackReplacement)) {
            const Before* mouse = Gone(mice, m.x, m.y);
            if (mouse == nullptr) continue;
            const Box2 at{m.x + mouse->left, m.y + mouse->top, m.x + mouse->right, m.y + mouse->bottom};
            const Box2 was{mouse->x + mouse->left, mouse->y + mouse->top, mouse->x + mouse->right,
                           mouse->y + mouse->bottom};
            std::vector<Met> met;
            for (int k = 0; k < int(shots.size()); ++k) {
                const Before& s = shots[k];
                // The game tests the contact part-way through the frame: a
                // shot counts only when it met the mouse both before the
                // frame and where the frame left them, and so all through it.
                const Box2 shotWas{s.x + s.left, s.y + s.top, s.x + s.right, s.y + s.bottom};
                if (!shotWas.Meets(was)) continue;
                const Val inst = kwl::Frame::AssetRef(REF_INSTANCE, int32_t(s.id));
                if (Alive(s.id)) {
                    const Box2 now{V(inst, bbox_left), V(inst, bbox_top), V(inst, bbox_right), V(inst, bbox_bottom)};
                    if (now.Meets(at)) met.push_back({k, V(inst, hp) < s.hp, s.hp, V(inst, hp)});
                    continue;
                }
                for (const Death& d : shotDeaths) {
                    if (std::abs(d.x - s.x) > 8 || std::abs(d.y - s.y) > 8) continue;
                    const Box2 then{d.x + s.left, d.y + s.top, d.x + s.right, d.y + s.bottom};
                    if (then.Meets(at)) met.push_back({k, true, s.hp, 0});
                    break;
                }
            }
            // A mouse that ends in this frame beside shots none of which it
            // hurt was ended by something else before the game tested its
            // contacts (a mouse the contact beats always hurts a shot).
            if (std::none_of(met.begin(), met.end(), [](const Met& e) { return e.hurt; })) continue;
            if (met.size() > most.size()) most = met;
        }
        return most;
    }
    std::set<double> m_deaths;
};

// A mouse that meets two of the storm's shots in one frame hurts only the
// first of them the game visits, and is hurt once: the mouse is beaten,
// that shot loses its hit point, and the other shot it met is unhurt.
// Capt. Pipt strikes the storm once and stands at the floor's end,
// watching; when no mouse has met two shots there within the watch, it
// strikes once more and watches again, while the storm stays above its
// threshold. A battle without such a meeting is played again, with the
// first strike a little later.
TEST_F(MicePair, AMouseOnTwoStormShotsInOneFrameBeatsOnlyTheFirstVisited) {
    std::vector<Met> pair;
    int battles = 0, strikes = 0, watched = 0;
    for (; battles < kBattles && pair.size() < 2; ++battles) {
        if (G().Room() == a::s43) ASSERT_TRUE(G().EnterAfresh(a::s43));
        ASSERT_NO_FATAL_FAILURE(PlayToTheMiddleBattle());
        const Val storm = First(a::oVirazStorm);
        const double threshold = V(storm, hp2);
        ASSERT_GT(StormHp(), threshold + 1);
        G().Frames(battles * kLaterEachBattle);
        ForgetDeaths();
        while (pair.size() < 2 && Scene() == 6 && StormHp() > threshold + 1) {
            const double hp0 = StormHp();
            m_drive = [this] { PiptPlay(); };
            ASSERT_NO_FATAL_FAILURE(Play({
                {"Capt. Pipt strikes the storm", kStrikeFrames, [&] { return StormHp() < hp0 || Scene() != 6; },
                 [] {}},
            }));
            StopDriving();
            ++strikes;
            Hold(kLeft, true);
            ForgetDeaths();
            for (int n = 0; n < kWatchFrames && pair.size() < 2 && Scene() == 6; ++n, ++watched) {
                pair = WatchedFrame();
            }
            Hold(kLeft, false);
        }
    }
    ASSERT_GE(pair.size(), 2u) << "no mouse met two shots in one frame in " << watched << " frames after " << strikes
                               << " strikes in " << battles << " battles";
    EXPECT_TRUE(pair[0].hurt) << "the first shot visited was not hurt";
    for (size_t k = 1; k < pair.size(); ++k) {
        EXPECT_FALSE(pair[k].hurt) << "shot " << pair[k].order << ", visited after the first, was hurt too";
        EXPECT_EQ(pair[k].hpAfter, pair[k].hpBefore);
    }
    EXPECT_GT(V(First(a::oPlayer_CaptPipt), hp), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
