// The octopus boss's intro and outro. The intro (stages 10 to 17): it waits
// in its hat, the twister blows the hat away, it reacts, its tentacles rise
// and strike, it shows off and poses, and the fight begins. The outro
// (stages 100 to 105): the ending director is made, which carries the
// players into the bucket; the hat falls back onto its head, the boss reacts
// and sinks out of the room. Each stage's rule is the whole of the step's
// stage logic.
#include "game/objects/bosses/oDevidoza.h"

namespace devidoza {

namespace {

constexpr double kDiveBottom = 60;
constexpr double kOutro = 100;
// The hat: how fast it flies up and falls back, where it counts as gone,
// and where it waits above the room for the outro.
constexpr double kHatRise = 1.6;
constexpr double kHatFall = 2;
constexpr double kHatGone = -10;
constexpr double kHatAbove = -20;
// The hat's spin, in frames a second, flying away and falling back.
constexpr int kHatSpinAway = 20;
constexpr int kHatSpinBack = 15;
// How far the hat sways while it flies away.
constexpr double kHatSway = 0.1;
// Steps the boss reacts to the lost hat, and the countdown before the fight.
constexpr double kReaction = 120;
constexpr double kFightCountdown = 15;
// Steps between the hat's landing and the boss's reaction.
constexpr double kHatLandedWait = 15;
// Plays of the show-off before the pose.
constexpr double kShowOffPlays = 4;
// Steps of the reaction to the returned hat, and how fast the boss sinks.
constexpr double kHatBackSteps = 60;
constexpr double kSinkSpeed = 0.5;

}  // namespace

void EndStep::Stages() {
    Resurface();
    if (Gt(self[isCutscene_Cinematic], kOutro)) self[hatY_Destination] = self[y];
    StageRule();
}

// A boss stopped on the way down of a dive comes back up, faster than it
// went down, and its lowered tentacles with it.
void EndStep::Resurface() {
    if (!(Gt(self[diveDistance], 0) && Le(self[diveDistance], kDiveBottom))) return;
    Val rise = 2 * Abs(self[move_Speed]);
    self[y] -= rise;
    for (auto tentacle : With(Obj(a::oDevidozaTentacle))) {
        if (Gt(self[y], self[origin_Y])) self[y] -= rise;
    }
    self[diveDistance] -= 1;
}

void EndStep::StageRule() {
    Val stage = self[isCutscene_Cinematic];
    if (Eq(stage, 10)) {
        self[hatX] = self[x];
        self[sprite_index] = Spr(a::kSpriteDevidozaWaiting);
        if (IsTrue(self[pause_Action])) self[pause_Action] -= 1;
    } else if (Eq(stage, 11)) {
        HatBlownAway();
    } else if (Eq(stage, 12)) {
        self[sprite_index] = Spr(a::kSpriteDevidozaHatLost);
        self[pause_Action] = kReaction;
    } else if (Eq(stage, 13) || Eq(stage, 102)) {
        self[pause_Action] -= 1;
        if (Not(self[pause_Action])) self[isCutscene_Cinematic] += 1;
    } else if (Eq(stage, 14) || Eq(stage, 103)) {
        // The animation end counts the show-off's plays in pause_Action.
        if (IsTrue(self[pause_Action])) {
            if (Ge(self[pause_Action], kShowOffPlays)) {
                self[isCutscene_Cinematic] += 1;
                self[pause_Action] = 0;
            }
        } else {
            self[sprite_index] = Spr(a::kSpriteDevidozaShowOffStart);
        }
    } else if (Eq(stage, 15)) {
        if (Not(self[pause_Action])) {
            self[sprite_index] = Spr(a::kSpriteDevidozaPoseA);
            self[pause_Action] = 1;
            Play(*this, a::kSoundDevidozaPoseStart, 1.0);
        }
    } else if (Eq(stage, 16)) {
        self[pause_Action] = kFightCountdown;
        for (auto music : With(Obj(a::oMusic))) self[alarm][2] = 1;
        self[isCutscene_Cinematic] = 17;
    } else if (Eq(stage, 17)) {
        self[pause_Action] -= 1;
        if (Not(self[pause_Action])) {
            self[isCutscene_Cinematic] = 0;
            global[g::cutscene_Skipped] = 1;
            Call(cutscene, 1, 0);
        }
    } else if (Eq(stage, 100)) {
        if (Ne(self[hatY], kHatAbove)) {
            self[sprite_index] = Spr(a::kSpriteDevidozaPoseB);
            Play(*this, a::kSoundDevidozaPose, 1.0);
            self[hatX] = self[x];
            self[hatY] = kHatAbove;
            // The defeat has thrown the players towards the bucket: the
            // ending carries them into it while the outro plays, and the
            // boss's exit ends the cinematic it starts. A room without the
            // bucket has no ending to play.
            if (IsTrue(Call(fn::instance_exists, Inst(kBucket)))) {
                Call(fn::instance_create_depth, self[x], self[y], self[depth], Obj(a::oCutscene_Boss1_End));
            }
        }
    } else if (Eq(stage, 101)) {
        HatFalling();
    } else if (Eq(stage, 104)) {
        self[sprite_index] = Spr(a::kSpriteDevidozaHatBack);
        if (Not(self[pause_Action])) {
            Call(squish_Set, 1.1, 0.95);
            Play(*this, a::kSoundDevidozaReaction, 1.0);
        }
        self[pause_Action] += 1;
        if (Gt(self[pause_Action], kHatBackSteps)) self[isCutscene_Cinematic] = 105;
    } else if (Eq(stage, 105)) {
        self[canHover] = 0;
        self[y] += kSinkSpeed;
        for (auto tentacle : With(Obj(a::oDevidozaTentacle))) self[y] += kSinkSpeed;
    }
}

// The hat sways up and spins until it has left the top of the room.
void EndStep::HatBlownAway() {
    self[hatX] -= Call(fn::sin, global[g::frameCount_Room] * kHatSway);
    self[hatY] -= kHatRise;
    self[hatFrame] += global[g::FPS][kHatSpinAway];
    if (Gt(self[hatFrame], self[hatFrame_Max])) self[hatFrame] = 0;
    if (Le(self[hatY], kHatGone)) {
        self[hatFrame] = 0;
        self[image_index] = 0;
        self[isCutscene_Cinematic] = 12;
        Call(sfx_Play, Snd(a::kSoundDevidozaHatGone), 100, 0);
    }
}

// The hat falls onto the boss's head while the players turn to watch.
void EndStep::HatFalling() {
    self[hatX] = self[x];
    self[hatY] += kHatFall;
    self[hatFrame] += global[g::FPS][kHatSpinBack];
    Val bossX = self[x];
    for (auto player : With(Obj(a::pPlayer))) Call(set_Direction, Sign(bossX - self[x]));
    if (Gt(self[hatFrame], self[hatFrame_Max])) self[hatFrame] = 0;
    if (Ge(self[hatY], self[hatY_Destination])) {
        Call(squish_Set, 1.2, 0.9);
        self[hatY] = self[hatY_Destination];
        self[hatFrame] = 0;
        self[pause_Action] = kHatLandedWait;
        Call(music_Stop);
        Play(*this, a::kSoundDevidozaHatLanded, 0.5);
        self[isCutscene_Cinematic] = 102;
    }
}

}  // namespace devidoza
