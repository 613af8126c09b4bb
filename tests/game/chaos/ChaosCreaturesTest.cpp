// The chaos modifiers met among baddies and coins, in chaos games played by
// keys alone (ChaosModifiers.h): baddies go unseen, neither hurt nor can be
// hurt, or hurting one knocks the player out; the coins and the bonus warp
// move towards the player or away, change their looks or vanish, and coins
// hurt.
#include "tests/game/chaos/ChaosModifiers.h"

namespace {

// A stage with a baddie ahead on the floor, both characters in the party:
// the duck carries the turtle and throws it at the baddie, which the throw
// defeats, or walks into it, which knocks a character out. The modifier
// that knocks the player out for a defeat comes last.
TEST_F(ChaosModifiers, AmongBaddiesTheTouchAndTheThrowFollowEachModifier) {
    const std::string save = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    IntoTheRoom(a::s36, {{kChaosSave, save}});
    if (HasFatalFailure()) return;
    // Home is a throw's length before the baddie, facing it (out of view
    // the baddie takes no part in play, and is not found).
    const auto baddie = [&] { return First(a::oMinchi_Lava); };
    constexpr double home = 930;
    const auto knockedOut = [&] {
        return Dying() || IsTrue(F().global[g::player_isDead][0.0]) || IsTrue(F().global[g::player_isDead][1.0]);
    };
    const auto touching = [&](const Val& who) {
        return V(who, bbox_right) >= V(baddie(), bbox_left) && V(who, bbox_left) <= V(baddie(), bbox_right);
    };
    // The partner carried and thrown at the baddie: whether it reached it.
    const auto throwPartner = [&]() -> bool {
        if (!PartnerBeside()) return false;
        Press(kPiggyback);
        if (!Until([&] { return State() == kCarrying; }, 20)) return false;
        // The partner climbs on before it can be thrown.
        G().Frames(16);
        Press(kAttack);
        return Until([&] { return !Present(baddie()) || touching(Partner()); }, 40);
    };
    const std::function<void()> toHome = Home(home, true, -1);
    const auto idle = [&] {
        ASSERT_FALSE(knockedOut()) << "a character was knocked out" << Where();
        // The partner follows the player's steps: left behind after a throw,
        // it is called back by a few steps away from home and back.
        if (std::abs(V(Partner(), x) - PX()) >= 24) WalkTo(home - 48);
        toHome();
    };
    ASSERT_TRUE(WalkTo(home, 600)) << Where();
    ASSERT_TRUE(Present(baddie())) << Where();
    EXPECT_EQ(V(baddie(), chaos_VISIBILITY), 1);

    const std::vector<Meeting> meetings = {
        {72, [&]() -> Outcome {  // INVINCIBLE PLAYER: walking into the baddie does no harm
             // Into it and straight back, before the partner behind comes up
             // to it (the modifier guards the player alone).
             bool met = false;
             IO_OnKeyDown(kRight, 0, false);
             for (int n = 0; n < 50 && !met; ++n) {
                 G().Frames(1);
                 met = touching(P());
             }
             IO_OnKeyUp(kRight, 0);
             G().Frames(4);
             const bool hurt = knockedOut();
             Hold(kLeft, 30);
             if (!met) return "the walk never reached the baddie";
             return hurt ? "the baddie's touch knocked the player out" : "";
         }},
        {75, [&]() -> Outcome {  // DAMAGING BADDIES WILL KO YOU: defeating it knocks the player out
             if (!throwPartner()) return "the thrown partner never reached the baddie";
             if (!Until([&] { return !Present(baddie()); }, 20)) return "the throw did not defeat the baddie";
             return Until(knockedOut, 30) ? "" : "the player stood on after defeating the baddie";
         }, {72, 81, 90}},
        {81, [&]() -> Outcome {  // INVINCIBLE BADDIES: the throw leaves the baddie unharmed
             if (!throwPartner()) return "the thrown partner never reached the baddie";
             G().Frames(10);
             return Present(baddie()) && V(baddie(), hp) == 1 ? "" : "the throw harmed the baddie";
         }},
        {90, [&]() -> Outcome {  // INVISIBLE BADDIES
             return Until([&] { return V(baddie(), chaos_VISIBILITY) == 0; }, 10) ? "" : "the baddie was still drawn";
         }},
    };
    EXPECT_EQ(Ids(MeetAll(meetings, idle)), "") << "modifiers the play never brought";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A stage whose floor ahead holds coins, the bonus warp hovering behind the
// player, the duck alone (a new chaos game): the coins and the warp follow
// the magnets (and the coins are let go once the magnet has gone), the coins
// change their looks or vanish, and a coin taken hurts or knocks the player
// out (and the stage starts again).
TEST_F(ChaosModifiers, AmongCoinsTheCoinsAndTheBonusWarpFollowEachModifier) {
    IntoTheRoom(a::s26);
    if (HasFatalFailure()) return;
    // Home is left of the coins, the bonus warp further behind, out of view.
    constexpr double kHome = 460;
    const auto coin = [&] { return Nearest(a::oCoin); };
    const auto warp = [&] { return First(a::kBonusWarp); };
    // A walk into the nearest coin: whether the player was hurt, the coin
    // left where it was.
    const auto intoACoin = [&]() -> Outcome {
        const Val c = coin();
        if (!Present(c)) return "no coin left";
        IO_OnKeyDown(Towards(V(c, x) - PX()), 0, false);
        const bool hurt = Until([&] { return Dying(); }, 60);
        Release();
        if (!hurt) return "the coin did not hurt";
        return Present(c) ? "" : "the coin was taken";
    };
    const std::vector<Meeting> meetings = {
        {31, [&]() -> Outcome {  // COIN MAGNET: the coins come towards the player
             const Val c = coin();
             const double from = std::abs(V(c, x) - PX());
             G().Frames(40);
             const double to = Present(c) ? std::abs(V(c, x) - PX()) : 0;
             return to < from - 3 ? "" : "the coin stayed " + std::to_string(to) + " away";
         }},
        {32, [&]() -> Outcome {  // REPEL COINS: the coins move away from the player
             // The push grows with the distance, up to the reach of 90.
             const Val near = coin();
             if (!Near([&] { return V(near, x) - 75; }, 10)) return "the walk to the coins did not end";
             const Val c = coin();
             const double from = std::abs(V(c, x) - PX());
             G().Frames(30);
             const double to = std::abs(V(c, x) - PX());
             return to > from + 3 ? "" : "the coin stayed " + std::to_string(to) + " away";
         }},
        {41, [&]() -> Outcome {  // BONUS MAGNET: the bonus warp comes towards the player
             // What the view does not show takes no part in play: near enough
             // to be seen, the warp starts towards the player.
             if (!Near([&] { return V(warp(), x); }, 110)) return "the walk to the warp did not end";
             const double from = std::abs(V(warp(), x) - PX());
             G().Frames(40);
             const double to = std::abs(V(warp(), x) - PX());
             return to < from - 3 ? "" : "the warp stayed " + std::to_string(to) + " away";
         }},
        {42, [&]() -> Outcome {  // REPEL BONUSES: the bonus warp moves away from the player
             if (!Near([&] { return V(warp(), x) + 75; }, 10)) return "the walk to the warp did not end";
             const double from = std::abs(V(warp(), x) - PX());
             G().Frames(30);
             const double to = std::abs(V(warp(), x) - PX());
             return to > from + 3 ? "" : "the warp stayed " + std::to_string(to) + " away";
         }},
        {74, intoACoin},  // COLLECTING COINS WILL KO YOU
        {80, intoACoin},  // COINS DAMAGE YOU
        {88, [&]() -> Outcome {  // COIN SWAP: the coins show another collectible's sprite
             return Until([&] { return !Eq(F().Of(coin())[sprite_index], F().Of(coin())[startSprite]); }, 10)
                        ? ""
                        : "the coins kept their sprite";
         }},
        {91, [&]() -> Outcome {  // INVISIBLE OBJECTS: the coins are not drawn
             return Until([&] { return V(coin(), chaos_VISIBILITY) == 0; }, 10) ? "" : "the coins were still drawn";
         }},
    };
    const std::function<void()> toHome = Home(kHome, true, 1);
    // Once the coin magnet has gone and no other magnet came, the coins it
    // pulled are let go: no longer pulled and still.
    double previous = 0;
    bool letGo = false;
    const auto idle = [&] {
        const double now = Newest();
        if (previous == 31 && now != 31 && now != 32 && now != 41 && now != 42 && !letGo) {
            G().Frames(6);  // the magnets' block runs on one step in five
            const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oCoin))));
            for (int k = 0; k < n; ++k) {
                const Val c = F().Call(fn::instance_find, Obj(a::oCoin), k);
                EXPECT_EQ(V(c, chaos_Magnet), 0) << "a coin still pulled at " << V(c, x);
                EXPECT_EQ(V(c, mH), 0) << "a coin still moving at " << V(c, x);
                EXPECT_EQ(V(c, mV), 0) << "a coin still moving at " << V(c, x);
            }
            letGo = true;
        }
        previous = now;
        // A coin that hurt ended the run: the stage starts again.
        if (Dying()) Until([&] { return !Dying() && TakesInput() && Grounded(); }, 600);
        toHome();
    };
    EXPECT_EQ(Ids(MeetAll(meetings, idle)), "") << "modifiers the play never brought";
    // The coin magnet came last (or only other magnets after it): the chaos
    // page brings more until one lets the coins go.
    for (int n = 0; n < 400 && !letGo && !HasFailure(); ++n) {
        ASSERT_EQ(NextModifier(), "") << Where();
        idle();
    }
    EXPECT_TRUE(letGo) << "the play never brought another modifier after the coin magnet";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
