// The camera, oCamera: the one camera of a gameplay room. Its create event
// sets up the framing constants and places the game view (view 0, 320 x 180)
// and the debug view (view 7, 1280 x 720) on the first player's character.
// Its end step follows the target, frames it at screen columns and rows that
// ease inside hold bands, clamps the view to the room, holds a resting view on
// whole pixels, adds the screen shake, publishes the view in view_X and its
// relatives, and positions the parallax layers and background objects.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::kZader;
using game::assets::kZiv;
using game::assets::oBackground_5_Tornado_1;
using game::assets::oBackground_5_Tornado_2;
using game::assets::oBackground_6_Sunset;
using game::assets::oMenu;
using game::assets::oOverworldPlayer;
using game::assets::oPlayer_Multi;
using game::assets::oVorido;
using game::assets::oWater;
using game::assets::pParallax;
using game::assets::pPlayer;
using game::assets::kFastBackground;
using game::assets::kSinkingBackground;

// Wraps an object index as the value that With, Of and instance_exists take below, so it can stand
// in for a target just as an instance id can.
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The game view and the debug view.
constexpr double kViewW = 320;
constexpr double kViewH = 180;
constexpr double kDebugW = 1280;
constexpr double kDebugH = 720;
// How far ahead of the focus the target must be before the focus travels.
constexpr double kFollowGap = 15;
// The most collected travel paid out to the focus in one frame.
constexpr double kTravelStep = 10;

// Player state numbers the camera compares.
constexpr int32_t kStateBucket = 5;
constexpr int32_t kStateCannon = 7;
constexpr int32_t kStateSwing = 8;
constexpr int32_t kStateLanding = 10;
constexpr int32_t kStateGrabbed = 19;
constexpr int32_t kStateGlide = 20;
constexpr int32_t kStateLeader = 26;
constexpr int32_t kStateLocked = 34;
// Compared with the player's state in Vertical, while the other state numbers here are compared
// with baseState.
constexpr int32_t kStateSlowFall = 12;

// The distance classes of the parallax layers: share of the horizontal and
// vertical scroll, by bgParallaxDepth.
constexpr double kParallaxX[7] = {-0.15, 0.5, 0.6, 0.7, 0.8, 0.85, 0.9};
// The index is the layer's bgParallaxDepth, 0 to 6, so both tables need seven entries and the loop
// in HandOver has to cover the same range.
constexpr double kParallaxY[7] = {1.6, 1.5, 1.4, 1.3, 1.2, 1.1, 1};

}  // namespace

KWL_EVENT(kwl_Object_oCamera_Create_0) {
    // The view values are read before this event places the view, and they only seed last_VX and
    // last_VY. SubPixel overwrites both on an unpaused frame with roomStart set.
    Val vx = global[g::view_X];
    Val vy = global[g::view_Y];
    self[vCamera_0] = self[view_camera][0];
    self[vCamera_Debug] = self[view_camera][7];
    self[target_Object] = Obj(kPlayerOne);
    // Columns and rows are screen positions inside the 320 x 180 view, not room positions. The
    // view's left edge is the focus x minus the current column, so a smaller column shows more of
    // the room to the right.
    self[cW_LeftEighth] = 40;
    self[cW_LeftQuarter] = 80;
    self[cW_LeftThird] = 106;
    self[cW_RightThird] = 211;
    self[cW_RightQuarter] = 240;
    self[cW_RightEighth] = 280;
    self[cW_Half] = 160;
    // The default hold band is ten pixels either side of the middle, 150 to 170.
    self[cW_LeftHalf] = self[cW_Half] - 10;
    self[cW_RightHalf] = self[cW_Half] + 10;
    self[cH_Top] = 36;
    self[cH_TopThird] = 54;
    self[cH_Half] = 90;
    self[cH_BottomThird] = 126;
    self[cH_Bottom] = 144;
    self[scrollSpeed] = 0;
    self[speed_H] = 2;
    self[isMagnetised] = 0;
    self[wasMagnetised] = 0;
    // The plain position is the column or row being eased toward the band; the _Final one trails
    // it and is what ViewOutput subtracts. They start equal so that the first view has nothing to
    // catch up.
    self[cW_Position] = self[cW_Half];
    self[cW_Position_Final] = self[cW_Position];
    self[cH_Position] = self[cH_BottomThird];
    self[cH_Position_Final] = self[cH_Position];
    self[cX_Lock] = 0;
    self[cX_To] = self[xstart];
    self[cY_Lock] = 0;
    self[cY_To] = self[ystart];
    // Without a first player's character the camera keeps the position it
    // was created at.
    if (IsTrue(Call(fn::instance_exists, self[target_Object]))) {
        self[x] = Of(self[target_Object])[x];
        self[y] = Of(self[target_Object])[y];
    }
    // Zero in snapX or snapY means that no snap is pending on that axis; Snap tests for it and
    // SnapAxis writes it back when a snap ends.
    for (kwl::Var* v : {&snapX, &snapY, &snapIgnorePause, &sinX, &sinY, &ignoreX, &ignoreY}) self[*v] = 0;
    self[transition_LeftBound] = self[cW_LeftThird];
    self[transition_RightBound] = self[cW_RightThird];
    self[last_VX] = vx;
    self[last_VY] = vy;
    for (kwl::Var* v : {&last_PositionX, &last_PositionY, &last_PositionXTimer, &last_PositionYTimer, &cameraLock_X,
                        &cameraLock_Y, &camera_TravelDistance, &timer_PLAYER, &timer_DEACTIVATE}) {
        self[*v] = 0;
    }
    self[deactivateX] = self[x];
    self[deactivateY] = self[y];
    self[inViewX] = self[x];
    self[inViewY] = self[y];
    self[forceParallax] = 0;
    self[hardLockX] = 0;
    // With the focus at x 500 and the column at 160, the view's left edge is placed at 340.
    Call(fn::camera_set_view_pos, self[vCamera_0], self[x] - self[cW_Position], self[y] - self[cH_Position]);
    Call(fn::camera_set_view_size, self[vCamera_0], kViewW, kViewH);
    Call(fn::camera_set_view_size, self[vCamera_Debug], kDebugW, kDebugH);
}

// The end step: one run of it, its shared values as members.
struct CameraEndStep : kwl::Frame {
    // On a frame with this set, positions are placed outright instead of eased, so the view does
    // not slide in from where it was before.
    bool roomStart = false;
    bool earlyFrame = false;
    bool paused = false;
    // True when one character decides the framing: the solo player, or a player on a mount. It
    // also enables the whole-pixel rest in ViewOutput.
    bool single = false;
    // Either an object index or an instance id. Of reads one instance of it, while With can visit
    // several, which is why the loop in Vertical ends with a break.
    Val target;
    // Makes Horizontal move the focus by speed_H even when the target is not ahead of it by the
    // follow gap.
    bool forceFollow = false;
    Val bandLeft, bandRight;
    // False only for the one-column framing in HoldBand, where it keeps inTransition true so that
    // the column goes on moving toward its place.
    bool centring = true;
    bool inTransition = false;
    // The view position after clamping and before the whole-pixel rest and the shake. HandOver and
    // the rest timers compare it with the rounded position of the previous frame.
    Val exactX, exactY;

    void Run();
    void Overworld();
    void Bookkeeping();
    void ChooseTarget();
    void Travel();
    void Hold();
    bool SnapGate();
    void Snap();
    void SnapAxis(const kwl::VarAt& pos, const kwl::VarAt& snap, Val speed);
    void HoldBand();
    bool FollowGate();
    void Horizontal();
    void Vertical();
    bool PausedAlone();
    void ViewOutput();
    void SubPixel();
    void HandOver();
};

// The order matters: Travel sets the speed_H and cX_Lock that Snap and Horizontal use, HoldBand
// sets the band before Horizontal eases toward it, and Vertical trails the column that Horizontal
// has just moved.
void CameraEndStep::Run() {
    Overworld();
    Bookkeeping();
    ChooseTarget();
    // With no one to follow (no instance of the target, as in a room without
    // players) the camera holds where it is instead of reading a target that
    // is not there: no travel, snap or follow this frame.
    bool hasTarget = IsTrue(Call(fn::instance_exists, target));
    if (hasTarget) {
        Travel();
        if (SnapGate()) Snap();
    } else {
        Hold();
    }
    HoldBand();
    bool follow = hasTarget && FollowGate();
    if (follow) Horizontal();
    if (follow) Vertical();
    // Runs on paused frames and without a target too, so the clamped view is still set and
    // published.
    ViewOutput();
    // SubPixel goes first because HandOver places the layers from the last_VX it settles.
    if (!paused) SubPixel();
    if (!paused) HandOver();
    // Stored last, since ViewOutput and HandOver both need the previous frame's value. As it is
    // rounded, a view resting on a fraction still differs from it, and the layers go on being
    // updated.
    self[last_PositionX] = Call(fn::round, exactX);
    self[last_PositionY] = Call(fn::round, exactY);
}

// The map token is followed a fifteenth of the way per frame.
void CameraEndStep::Overworld() {
    if (Not(global[g::overworldMode][0])) return;
    for (auto token : With(Obj(oOverworldPlayer))) {
        // Inside With, self is the visited instance and other is the camera. A gap of 150 pixels
        // moves the focus by 10 this frame and by a little less the next, so it slows down as it
        // closes in.
        other[x] = other[x] + (self[x] - other[x]) / 15;
        other[y] = other[y] + (self[y] - other[y]) / 15;
    }
}

void CameraEndStep::Bookkeeping() {
    roomStart = IsTrue(global[g::room_JustStarted]);
    earlyFrame = Le(global[g::frameCount_Room], 30);
    paused = IsTrue(global[g::pause_All]);
    if (!paused) {
        global[g::frameCount_WithoutPauses] = global[g::frameCount_WithoutPauses] + 1;
        global[g::frameCount_ColourWheel] = global[g::frameCount_ColourWheel] + 1;
    }
    // The counter runs from 0 to 7 and then wraps, a cycle of eight unpaused frames.
    if (Gt(global[g::frameCount_ColourWheel], 7)) global[g::frameCount_ColourWheel] = 0;
    self[visible] = global[g::option_Debug_Collision];
    global[g::activePlayers] = global[g::player_Active][0] + global[g::player_Active][1];
}

// Picks whom to follow. In solo play it is the first living player, or whatever holds that player;
// otherwise it is the shared two-player object, unless a player in the leader state or on a mount
// takes over.
void CameraEndStep::ChooseTarget() {
    single = IsTrue(global[g::gameplay_Player_Solo]);
    target = Obj(oPlayer_Multi);
    forceFollow = false;
    if (single) {
        // The parent object serves as a marker for nobody found: if it is still the target after
        // the loop, the choice falls back to the two-player object and single is cleared.
        target = Obj(pPlayer);
        for (auto p : With(Obj(pPlayer))) {
            if (Not(self[isPlayer]) || IsTrue(global[g::player_isDead][self[player]])) continue;
            target = self[object_index];
            if (Eq(self[baseState], kStateGrabbed)) {
                for (auto grabbed : With(self[state_GRABBED_ID])) {
                    if (Eq(self[move_Pattern], 0)) {
                        // With move_Pattern 0 the grabbing instance itself becomes the target. Its
                        // own speed is written into its camera_TravelDistance because Travel reads
                        // that field from whichever target was chosen.
                        target = self[id];
                        self[camera_TravelDistance] = self[speed_H];
                    } else {
                        forceFollow = true;
                    }
                }
            }
            break;
        }
        if (Eq(target, Obj(pPlayer))) {
            target = Obj(oPlayer_Multi);
            single = false;
        }
    } else {
        // Past 106 pixels, the same figure as the left-third column, the focus has to follow even
        // inside the gap. The existence test comes first because Of reads from an instance.
        if (IsTrue(Call(fn::instance_exists, target)) && Gt(Abs(Of(target)[distance_H]), 106)) {
            forceFollow = true;
        }
        for (auto p : With(Obj(pPlayer))) {
            // There is no break, so if several players are in the leader state the last one
            // visited wins. The later mount check can still replace it.
            if (Eq(self[baseState], kStateLeader)) target = self[object_index];
        }
    }
    if (single) return;
    for (auto p : With(Obj(pPlayer))) {
        // -4 is GameMaker's noone, so this finds the first player who is on a mount. The break
        // also ends the ground correction below for the players not yet visited.
        if (IsTrue(self[isPlayer]) && Ne(self[state_MOUNT_ID], -4)) {
            target = self[id];
            single = true;
            break;
        }
        // Once the middle of a controlled character is below its recorded ground height, the
        // record is renewed. Vertical uses last_GroundY as its goal, so an old height would hold
        // the view too high.
        if (IsTrue(self[hasControl]) && Gt(self[y] - self[object_Height] * 0.5, self[last_GroundY])) {
            Call(set_LastGroundY, self[object_Height] * 0.5);
        }
    }
}

// Collects the target's movement and turns it into speed_H, the distance Horizontal may move the
// focus this frame. cX_Lock keeps the signed distance from focus to target.
void CameraEndStep::Travel() {
    self[cX_To] = Of(target)[x];
    self[cY_To] = Of(target)[y];
    self[cX_Lock] = self[cX_To] - self[x];
    if (Lt(Abs(self[cX_Lock]), kFollowGap)) self[wasMagnetised] = 0;
    if (roomStart) {
        // Travel built up before the room began would otherwise push the focus on its first frame.
        for (auto t : With(target)) self[camera_TravelDistance] = 0;
    }
    Val travel = Of(target)[camera_TravelDistance];
    self[camera_TravelDistance] = self[camera_TravelDistance] + travel;
    // If 4 is stored and the target adds 9, the sum is 13: speed_H becomes 10 and 3 stays stored.
    // The sign is kept, so -13 gives -10 and leaves -3.
    if (Gt(Abs(self[camera_TravelDistance]), kTravelStep)) {
        Val step = Sign(self[camera_TravelDistance]) * kTravelStep;
        self[camera_TravelDistance] = self[camera_TravelDistance] - step;
        self[speed_H] = step;
    } else {
        self[camera_TravelDistance] = 0;
        self[speed_H] = travel;
    }
}

// The focus stays put: its goal is where it is and nothing travels.
void CameraEndStep::Hold() {
    self[cX_To] = self[x];
    self[cY_To] = self[y];
    self[cX_Lock] = 0;
    self[camera_TravelDistance] = 0;
    self[speed_H] = 0;
}

// Snapping needs both players to be free of pause frames, whereas FollowGate is content with one.
// snapIgnorePause overrides all of these pauses until both snaps have ended.
bool CameraEndStep::SnapGate() {
    if (IsTrue(self[snapIgnorePause])) return true;
    if (paused || IsTrue(global[g::pause_Player])) return false;
    if (IsTrue(global[g::player_PauseFrames][Of(Obj(kPlayerOne))[player]])) return false;
    return Not(global[g::player_PauseFrames][Of(Obj(kPlayerTwo))[player]]);
}

// Moves one axis toward its snap point by the snap speed, landing on it once
// within one and a half times the speed; a snap already within the speed ends.
void CameraEndStep::SnapAxis(const kwl::VarAt& pos, const kwl::VarAt& snap, Val speed) {
    // Rounding is limited to speeds of at least 1, because a 0.1 step would be rounded away again
    // on the next frame and the axis would not advance.
    if (Ge(speed, 1)) {
        self[pos] = Call(fn::round, self[pos]);
        self[snap] = Call(fn::round, self[snap]);
    }
    if (Gt(Abs(self[pos] - self[snap]), speed)) {
        if (Gt(self[pos], self[snap])) {
            self[pos] = self[pos] - speed;
        } else {
            self[pos] = self[pos] + speed;
        }
        // At speed 1 from 100 to 103 the position goes to 101, then to 102, which is within 1.5
        // and becomes 103. The next call finds no distance left and clears the snap. Without this
        // landing, the snap would end a fraction of a step short.
        if (Le(Abs(self[pos] - self[snap]), speed * 1.5)) self[pos] = self[snap];
    } else {
        self[snap] = 0;
    }
}

// Chooses a speed for each axis and steps it toward snapX or snapY. The first player whose state
// gives a speed other than 1 decides, and a cinematic replaces the attack speed of 5 with 1.5.
void CameraEndStep::Snap() {
    Val speed = 1;
    for (auto p : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        Val s = self[baseState];
        if (Eq(s, kStateBucket) || Eq(s, kStateCannon)) {
            speed = 1.5;
        } else if (Eq(s, kStateSwing) || Eq(s, kStateGrabbed)) {
            speed = 2.5;
        } else {
            if (IsTrue(self[substate_ATTACK])) speed = 5;
            if (IsTrue(global[g::cutscene_Cinematic])) speed = 1.5;
        }
        if (Ne(speed, 1)) break;
    }
    // wasMagnetised works as a countdown of frames: while it lasts, the snap point is set to the
    // target's current position again, so the snap follows a moving target. Travel zeroes it once
    // the target is within the follow gap.
    if (IsTrue(self[wasMagnetised])) {
        self[snapX] = Of(target)[x];
        self[snapY] = Of(target)[y];
        self[wasMagnetised] = self[wasMagnetised] - 1;
    }
    if (Ne(self[snapX], 0)) {
        if (Not(global[g::cutscene]) && Eq(global[g::mode_Minigame], 0) && Ne(Of(target)[baseState], kStateLanding)) {
            Val a = Abs(self[speed_H]);
            // In normal play the snap has to keep up with a moving focus: a speed_H of 2 gives a
            // snap speed of 2.9, one of 4 gives 5, and 0 keeps the speed chosen by state.
            if (Gt(a, 0)) speed = Lt(a, 2.9) ? Val(2.9) : Val(5);
        }
        SnapAxis(x, snapX, speed);
    }
    speed = 1;
    for (auto p : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        // The vertical axis is chosen separately and is much slower in these two states, one pixel
        // in ten frames.
        if (Eq(self[baseState], kStateBucket) || Eq(self[baseState], kStateGrabbed)) speed = 0.1;
        if (Ne(speed, 1)) break;
    }
    if (Ne(self[snapY], 0)) SnapAxis(y, snapY, speed);
    if (Eq(self[snapX], 0) && Eq(self[snapY], 0)) self[snapIgnorePause] = 0;
}

// Sets the screen columns between which the target may rest, from the first active player's
// camera_Centering: 1 keeps 150 to 170, 2 gives a single column, and other values give the wide
// 106 to 211. With no active player the narrow band stays.
void CameraEndStep::HoldBand() {
    bandLeft = self[cW_LeftHalf];
    bandRight = self[cW_RightHalf];
    centring = true;
    for (auto p : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        Val c = self[camera_Centering];
        if (Eq(c, 1)) {
        } else if (Eq(c, 2)) {
            // Both edges are the same column, 130 or 145 depending on object_Direction, so there
            // is no room to drift within.
            bandLeft = other[cW_Half] - (IsTrue(self[object_Direction]) ? 30 : 15);
            bandRight = bandLeft;
            centring = false;
        } else {
            bandLeft = other[cW_LeftThird];
            bandRight = other[cW_RightThird];
            // Horizontal adds speed_H to the focus, so zeroing it keeps the focus from travelling
            // sideways during the first 30 frames of a room with the wide band.
            if (earlyFrame) other[speed_H] = 0;
        }
        break;
    }
}

// A room start passes even during impact pauses, because the starting column and row are placed in
// Horizontal and Vertical.
bool CameraEndStep::FollowGate() {
    if (paused || IsTrue(global[g::pause_Player])) return false;
    if (roomStart) return true;
    if (Not(global[g::player_PauseFrames][0]) && IsTrue(Of(Obj(kPlayerOne))[isPlayer])) return true;
    return Not(global[g::player_PauseFrames][1]) && IsTrue(Of(Obj(kPlayerTwo))[isPlayer]);
}

void CameraEndStep::Horizontal() {
    // Each bound moves half a pixel per frame toward the band, so going from 106 to 150 takes 88
    // frames. The band edges are whole numbers, so the half steps land on them exactly and the
    // transition ends.
    Val dl = Sign(self[transition_LeftBound] - bandLeft) * 0.5;
    Val dr = Sign(self[transition_RightBound] - bandRight) * 0.5;
    inTransition = Ne(dl, 0) || Ne(dr, 0) || !centring;
    self[transition_LeftBound] = self[transition_LeftBound] - dl;
    self[transition_RightBound] = self[transition_RightBound] - dr;
    // The bounds above keep easing while magnetised; only the focus and the column are left alone,
    // unless ignoreX is set.
    if (IsTrue(self[isMagnetised]) && Not(self[ignoreX])) return;
    if (roomStart) {
        for (auto p : With(Obj(pPlayer))) {
            if (Not(self[isPlayer]) || Not(self[camera_Centering])) continue;
            // Places the column on the band edge that leaves more of the view in front of the
            // character, and sets the bounds with it so that no transition follows.
            other[cW_Position] = IsTrue(self[object_Direction]) ? bandLeft : bandRight;
            other[transition_LeftBound] = bandLeft;
            other[transition_RightBound] = bandRight;
            break;
        }
        return;
    }
    Val speed = self[speed_H];
    // The target must be more than 15 pixels away and moving further off. With the focus at 200
    // and the target at 220, a speed of 2 moves the focus and a speed of -2 does not, so a small
    // turn back leaves the view still.
    bool ahead = Ne(speed, 0) && Gt(Abs(self[cX_Lock]), kFollowGap) &&
                 Eq(Sign(self[cX_Lock]), Sign(speed));
    if (!forceFollow && !inTransition && !ahead) return;
    bool fast = IsTrue(global[g::option_Controls_Multiplayer]) && IsTrue(global[g::cutscene_Cinematic]);
    self[x] = self[x] + (fast ? Val(speed * 1.75) : speed);
    bool moveColumn = inTransition;
    if (!moveColumn) {
        Val half = self[cW_Half];
        // Outside a transition the column shifts only in rooms wider than 640 and with the target
        // more than 240 pixels from either side wall. Nearer the walls the clamp in ViewOutput
        // takes charge of the column.
        moveColumn = Gt(self[room_width], half * 4) && Ne(speed, 0) && Ne(Of(target)[baseState], kStateCannon) &&
                     Gt(self[cX_To], half * 1.5) && Lt(self[cX_To], self[room_width] - half * 1.5);
    }
    if (!moveColumn) return;
    Val s = Abs(speed);
    // A transition has to progress even when the target stands still: speed 0 becomes 2 here,
    // which moves the column by one pixel per frame.
    if (inTransition && !Gt(s, 0.5)) s = s + 2;
    if (Lt(self[cW_Position], self[transition_LeftBound])) {
        self[cW_Position] = self[cW_Position] + s * 0.5;
    } else if (Gt(self[cW_Position], self[transition_RightBound])) {
        self[cW_Position] = self[cW_Position] - s * 0.5;
    } else if (Eq(Of(target)[onMovingPlatform], -4) && Not(Of(target)[isConveyor])) {
        // Inside the band the column drifts half a pixel per frame against the facing direction,
        // gradually opening the view ahead. Platforms and conveyors are left out because they
        // carry a target without it walking.
        self[cW_Position] = self[cW_Position] + Sign(Of(target)[object_Direction]) * -0.5;
    }
    // Landing within one step stops the column from swinging around the bound. Outside a
    // transition only the bound on the trailing side counts: the left one when moving right, the
    // right one when moving left.
    if ((Gt(speed, 0) || inTransition) && Le(Abs(self[cW_Position] - self[transition_LeftBound]), s)) {
        self[cW_Position] = self[transition_LeftBound];
    } else if ((Lt(speed, 0) || inTransition) &&
               Le(Abs(self[cW_Position] - self[transition_RightBound]), s)) {
        self[cW_Position] = self[transition_RightBound];
    }
}

// Whether the target (self) is a player in its own impact pause and not
// throwing its partner. The two-player object has no player number: it is
// never paused alone.
bool CameraEndStep::PausedAlone() {
    // The test for the variable has to come first, since the next line uses it as an array index.
    if (!Has(self, player)) return false;
    return IsTrue(global[g::player_PauseFrames][self[player]]) && Not(self[pause_Piggyback_Throw]);
}

// Chooses a goal height, an easing rate and a screen row from the target's state, then eases the
// focus y, the row and finally both _Final positions. The finals are moved here for the column as
// well, so Horizontal has to run before this.
void CameraEndStep::Vertical() {
    Val rate = 0.1;
    Val multiplier = 1;
    Val goal = self[cY_To];
    Val down = 0;
    for (auto p : With(Obj(pPlayer))) {
        if (IsTrue(self[isPlayer])) down = down + self[direction_V];
    }
    // The row is an index from 0, top, to 4, bottom. -1 means that the target's state has not
    // chosen one and the stage type will.
    self[cY_Lock] = -1;
    // Read before the loop because inside it self is the target, not the camera.
    bool magnetised = IsTrue(self[isMagnetised]);
    for (auto t : With(target)) {
        // A player followed outside single mode, and not in the cannon state, leaves here with the
        // defaults: its own y as the goal at a rate of 0.1.
        if (!(Not(self[isPlayer]) || single || Eq(self[baseState], kStateCannon))) break;
        Val s = self[baseState];
        if (Eq(s, kStateGrabbed)) {
            rate = 0.01;
        } else if (Eq(s, kStateCannon)) {
            rate = 0.1;
            multiplier = 2.5;
            if (Lt(self[cannon_IntendedPath_V], 0)) other[cY_Lock] = 3;
            if (Gt(self[cannon_IntendedPath_V], 0)) other[cY_Lock] = 1;
        } else if (Eq(s, kStateLocked) || IsTrue(global[g::player_Warping]) || PausedAlone()) {
            rate = 0.1;
        } else if (Eq(self[state], kStateSlowFall)) {
            rate = 0.04;
        } else if (IsTrue(self[onGround]) || magnetised) {
            if (magnetised) {
                bool falling = Not(self[onGround]) && Gt(self[speed_V], 0) && Gt(self[y], self[last_GroundY]);
                // While magnetised the goal stays at the last ground height, so jumps do not lift
                // the view; it follows the target's y only once the target falls below that
                // height.
                goal = falling ? Val(self[y]) : Val(self[last_GroundY]);
            }
            rate = IsTrue(self[onMovingPlatform]) ? 0.2 : 0.04;
            if (IsTrue(Call(check_State_BUCKET, target))) {
                for (auto bucket : With(self[state_BUCKET_ID])) {
                    if (Gt(self[speed_V], 1)) rate = 0.2;
                }
            }
        } else if (IsTrue(self[isGusting]) && Eq(s, kStateGlide)) {
            other[cY_Lock] = 3;
            rate = 0.08;
            for (auto each : With(target)) Call(set_LastGroundY, self[object_Height] * 0.5);
        } else if (Ge(self[y], self[last_GroundY] + self[maxSpeed_Fall] * 3)) {
            if (Eq(s, kStateGlide)) {
                // Far above the ground, row 1 puts the target high on the screen and shows more of
                // what lies below. Closer to the ground the row drops to 2, and in the last 10
                // pixels only the rate rises.
                if (Gt(self[distance_FromGround], 40)) {
                    other[cY_Lock] = 1;
                    rate = 0.04;
                } else if (Gt(self[distance_FromGround], 10)) {
                    other[cY_Lock] = 2;
                    rate = 0.1;
                } else {
                    rate = 0.2;
                }
            } else if (IsTrue(self[isGusting])) {
                other[cY_Lock] = 2;
                rate = 0.08;
            } else if (Ge(self[y], self[last_GroundY] + self[maxSpeed_Fall] * 6)) {
                if (Gt(self[distance_FromGround], 40)) {
                    other[cY_Lock] = 1;
                } else if (Gt(self[distance_FromGround], 25)) {
                    other[cY_Lock] = 2;
                }
                rate = 0.1;
            } else {
                goal = self[last_GroundY];
                rate = 0.04;
            }
        } else {
            // What remains is an airborne target above its last ground or only slightly below it.
            // Aiming at the ground height keeps an ordinary jump from moving the view up and down.
            goal = self[last_GroundY];
            rate = 0.08;
        }
        if (Eq(self[state_MOUNT_ID], Obj(kZader))) goal = self[last_GroundY];
        break;
    }
    if (Lt(self[cY_Lock], 0)) {
        Val type = global[g::stageType];
        if (Eq(type, 0) || Eq(type, 1) || Eq(type, 6)) {
            self[cY_Lock] = 3;
        } else if (Eq(type, 7)) {
            // This stage type looks at the actual fall as well: a single player dropping fast
            // enough gets row 1 and a rate of 0.4, so the view moves down ahead of it. The speed
            // needed is 2.65 on one mount and at least 2 otherwise.
            self[cY_Lock] = IsTrue(down) ? 3 : 2;
            if (single) {
                for (auto p : With(Obj(pPlayer))) {
                    if (Not(self[isPlayer])) continue;
                    Val mount = self[state_MOUNT_ID];
                    if (Eq(mount, Obj(kZiv))) {
                        other[cY_Lock] = 3;
                    } else if (Eq(mount, Obj(oVorido))) {
                        if (Not(self[onGround]) && Ge(self[speed_V], 2.65)) {
                            other[cY_Lock] = 1;
                            rate = 0.4;
                            break;
                        }
                    } else if (Not(self[onGround]) && Gt(self[y], self[last_GroundY] + 2) && Ne(self[speed_V], 3) &&
                               Ge(self[speed_V], 2)) {
                        other[cY_Lock] = 1;
                        rate = 0.4;
                        break;
                    }
                }
            }
        } else if (Eq(type, 8)) {
            self[cY_Lock] = IsTrue(down) ? 1 : 2;
        } else if (Eq(type, 9)) {
            self[cY_Lock] = 0;
        } else if (Eq(type, 10)) {
            self[cY_Lock] = 4;
        } else {
            self[cY_Lock] = 2;
        }
    }
    // The rate is itself eased by 0.005 per frame, so a change of state does not jerk the view.
    // Taking over the exact rate within 0.01 stops the value from stepping back and forth around
    // it.
    if (Lt(self[scrollSpeed], rate)) self[scrollSpeed] = self[scrollSpeed] + 0.005;
    if (Gt(self[scrollSpeed], rate)) self[scrollSpeed] = self[scrollSpeed] - 0.005;
    if (Lt(Abs(self[scrollSpeed] - rate), 0.01)) self[scrollSpeed] = rate;
    Val dy = (goal - self[y]) * self[scrollSpeed];
    // At a rate of 0.04, gaps under 5 pixels give less than 0.2 and are ignored, so the view comes
    // to rest. A step above 20 is dropped rather than capped: a gap of 250 at 0.1 leaves y
    // unchanged this frame.
    if (Lt(Abs(dy), 0.2) || Gt(Abs(dy), 20)) dy = 0;
    if (roomStart) {
        for (auto p : With(Obj(pPlayer))) {
            if (Not(self[isPlayer])) continue;
            other[y] = self[y];
            break;
        }
    } else {
        self[y] = self[y] + dy;
    }
    const kwl::Var* rows[5] = {&cH_Top, &cH_TopThird, &cH_Half, &cH_BottomThird, &cH_Bottom};
    Val rowGoal = self[cH_BottomThird];
    for (int k = 0; k < 5; ++k) {
        if (Eq(self[cY_Lock], k)) rowGoal = self[*rows[k]];
    }
    // Half a pixel per frame, or 1.25 in the cannon state: moving from row 1 at 54 to row 3 at 126
    // takes 144 frames at the normal step.
    Val rowStep = multiplier * 0.5;
    if (Lt(self[cH_Position], rowGoal)) self[cH_Position] = self[cH_Position] + rowStep;
    if (Gt(self[cH_Position], rowGoal)) self[cH_Position] = self[cH_Position] - rowStep;
    if (Lt(Abs(self[cH_Position] - rowGoal), rowStep)) self[cH_Position] = rowGoal;
    if (roomStart) {
        // Copies the finals at once, so the first view of the room shows no leftover easing, and
        // leaves before the trailing steps below.
        self[cW_Position_Final] = self[cW_Position];
        self[cH_Position] = rowGoal;
        self[cH_Position_Final] = self[cH_Position];
        return;
    }
    if (Ne(self[cW_Position], self[cW_Position_Final])) {
        // The final column moves one pixel per frame at most, apart from the last fraction, which
        // smooths the faster steps Horizontal takes at high speed.
        self[cW_Position_Final] = self[cW_Position_Final] + Sign(self[cW_Position] - self[cW_Position_Final]);
    }
    if (Lt(Abs(self[cW_Position] - self[cW_Position_Final]), 1)) self[cW_Position_Final] = self[cW_Position];
    Val finalStep = multiplier * 0.66;
    if (Ne(self[cH_Position], self[cH_Position_Final])) {
        self[cH_Position_Final] =
            self[cH_Position_Final] + Sign(self[cH_Position] - self[cH_Position_Final]) * finalStep;
    }
    if (Lt(Abs(self[cH_Position] - self[cH_Position_Final]), finalStep)) {
        self[cH_Position_Final] = self[cH_Position];
    }
}

// Turns focus and final position into the view, clamps it to the room, lets it rest on whole
// pixels, adds the shake for drawing, and publishes the position without the shake.
void CameraEndStep::ViewOutput() {
    if (IsTrue(global[g::overworldMode][0]) || IsTrue(global[g::mothMode][0])) {
        self[cW_Position_Final] = self[cW_Half];
        self[cH_Position_Final] = self[cH_Half];
    }
    Val vx = IsTrue(self[cameraLock_X]) ? Call(fn::camera_get_view_x, self[vCamera_0])
                                        : Val(self[x] - self[cW_Position_Final]);
    Val vy = IsTrue(self[cameraLock_Y]) ? Call(fn::camera_get_view_y, self[vCamera_0])
                                        : Val(self[y] - self[cH_Position_Final]);
    if (Lt(global[g::water_Speed_V], 0)) {
        for (auto water : With(Obj(oWater))) {
            if (Eq(self[speed_V], 0)) continue;
            // Keeps the moving water in sight: with its top at 500 the view starts at 340 and ends
            // at 520, 20 pixels below the surface. Only the first moving water counts, and only if
            // its top is at least 20 pixels above the room's bottom.
            if (Ge(other[room_height] - self[bbox_top], 20)) vy = self[bbox_top] + 20 - kViewH;
            break;
        }
    }
    vx = vx + self[sinX];
    vy = vy + self[sinY];
    bool stageOne = Eq(global[g::stageType], 1);
    if (Lt(vx, self[hardLockX])) {
        vx = self[hardLockX];
        if (!stageOne) {
            // The focus is put exactly one follow gap behind the target, so it starts travelling
            // as soon as the target moves on: target 100 and focus 85 give 15, and at 102 the gap
            // is 17 and passes. The column meanwhile walks one pixel per frame toward the band.
            self[x] = self[cX_To] - kFollowGap;
            if (Gt(self[cW_Position_Final], bandLeft)) self[cW_Position_Final] = self[cW_Position_Final] - 1;
            self[cW_Position] = self[cW_Position_Final];
        }
    }
    Val rightEdge = self[room_width] - self[cW_Half] * 2;
    if (Gt(vx, rightEdge)) {
        vx = rightEdge;
        if (!stageOne) {
            // The same at the right wall with the signs turned, so the focus waits for the target
            // to move left.
            self[x] = self[cX_To] + kFollowGap;
            if (Lt(self[cW_Position_Final], bandRight)) self[cW_Position_Final] = self[cW_Position_Final] + 1;
            self[cW_Position] = self[cW_Position_Final];
        }
    }
    if (Lt(vy, 0)) vy = 0;
    Val bottomEdge = self[room_height] - self[cH_Half] * 2;
    if (Gt(vy, bottomEdge)) vy = bottomEdge;
    exactX = vx;
    // Keeps two decimals, 12.3456 becoming 12.35, so tiny leftovers of the vertical easing do not
    // count as movement in the comparisons.
    exactY = Call(fn::round, vy * 100) * 0.01;
    if (single) {
        Val ex = Abs(self[last_PositionX] - exactX);
        Val ey = Abs(self[last_PositionY] - exactY);
        // An exact match means the view stands on a whole pixel and is unchanged, so it counts as
        // resting at once. A view within half a pixel has to stay there for several frames before
        // it is rounded, and a larger move starts the count again.
        if (Eq(ex, 0)) {
            self[last_PositionXTimer] = 5;
        } else if (Lt(ex, 0.5)) {
            self[last_PositionXTimer] = self[last_PositionXTimer] + 1;
        } else {
            self[last_PositionXTimer] = 0;
        }
        if (Eq(ey, 0)) {
            self[last_PositionYTimer] = 5;
        } else if (Lt(ey, 0.5)) {
            self[last_PositionYTimer] = self[last_PositionYTimer] + 1;
        } else {
            self[last_PositionYTimer] = 0;
        }
        if (Ge(self[last_PositionXTimer], 5)) vx = Call(fn::round, exactX);
        if (Ge(self[last_PositionYTimer], 5)) vy = Call(fn::round, exactY);
    }
    // 1 while unpaused and 0 while paused, but an existing menu keeps the shake running during a
    // pause.
    Val shake = IsTrue(Call(fn::instance_exists, Obj(oMenu))) ? Val(1) : Val(Abs(global[g::pause_All] - 1));
    vx = vx + global[g::screenShake_H] * shake;
    vy = vy + global[g::screenShake_V] * shake;
    Call(fn::camera_set_view_pos, self[vCamera_0], vx, vy);
    Val debug = global[g::option_Debug_Camera];
    if (IsTrue(debug) != IsTrue(Call(fn::view_get_visible, 7))) Call(fn::view_set_visible, 7, debug);
    // The offsets are half the size difference, (1280 - 320) / 2 and (720 - 180) / 2, so the game
    // view sits in the middle of the debug view.
    if (IsTrue(debug)) Call(fn::camera_set_view_pos, self[vCamera_Debug], vx - 480, vy - 270);
    // Takes the shake off again, so readers of the published view, such as the layers, stay steady
    // while the picture shakes. This needs the same shake values as were added above, so they may
    // change only afterwards.
    global[g::view_X] = vx - global[g::screenShake_H] * shake;
    global[g::view_X1] = global[g::view_X] + 160;
    global[g::view_X2] = global[g::view_X] + 320;
    global[g::view_XR] = Call(fn::round, global[g::view_X]);
    global[g::view_Y] = vy - global[g::screenShake_V] * shake;
    global[g::view_Y1] = global[g::view_Y] + 90;
    global[g::view_Y2] = global[g::view_Y] + 180;
    global[g::view_YR] = Call(fn::round, global[g::view_Y]);
    if (Eq(shake, 1)) {
        for (kwl::Global* s : {&g::screenShake_H, &g::screenShake_V}) {
            if (Eq(global[*s], 0)) continue;
            // The shake flips sides and loses half a pixel each frame: 4, -3.5, 3, -2.5, and so on
            // to 1, after which it is below 1 and set to 0.
            global[*s] = -(global[*s] - Sign(global[*s]) * 0.5);
            if (Lt(Abs(global[*s]), 1)) global[*s] = 0;
        }
    }
}

void CameraEndStep::SubPixel() {
    Val vx = global[g::view_X];
    Val vy = global[g::view_Y];
    if (roomStart) {
        self[last_VX] = vx;
        self[last_VY] = vy;
        return;
    }
    // last_VX is left alone on smaller moves, so slow drift adds up against it: at 0.2 per frame
    // the third frame passes 0.5 and is taken over. Until then the parallax layers hold still
    // horizontally.
    if (Ge(Abs(self[last_VX] - vx), 0.5)) {
        self[last_VX] = vx;
    } else if (Ne(self[last_VX], vx)) {
        Call(set_Rounding_View, self[vCamera_0], 1);
    }
    if (Ge(Abs(self[last_VY] - vy), 0.5)) {
        self[last_VY] = vy;
    } else if (Ne(self[last_VY], vy)) {
        Call(set_Rounding_View, self[vCamera_0], 2);
    }
}

void CameraEndStep::HandOver() {
    if (roomStart || Ne(self[last_PositionX], exactX) || Ne(self[last_PositionY], exactY) ||
        IsTrue(self[forceParallax])) {
        // forceParallax counts frames: a value of 3 updates the layers on three frames even if the
        // view rests.
        self[forceParallax] = Clamp(self[forceParallax] - 1, 0, 9999);
        Val px = self[last_VX] + self[sinX];
        // The view's height above the room's bottom, at ten pixels per view height. In a room 540
        // high with the view's bottom at 180 this is 20, which shifts a depth 0 layer by 32 and a
        // depth 6 layer by 20, sway aside.
        Val py = (self[room_height] - global[g::view_Y2]) / kViewH * 10 + self[sinY] * 0.7;
        for (auto layer : With(Obj(pParallax))) {
            // Saved before the move, so lastX and lastY hold the position from before this update.
            self[lastX] = self[x];
            self[lastY] = self[y];
            for (int k = 0; k < 7; ++k) {
                if (!Eq(self[bgParallaxDepth], k)) continue;
                // Measured from the layer's start, so no error builds up. A share of 0.9 nearly
                // keeps pace with the view and looks distant, while -0.15 runs against it and
                // passes faster than the room. Depths outside 0 to 6 leave the layer in place.
                self[x] = self[startX] + px * kParallaxX[k];
                self[y] = self[startY] + py * kParallaxY[k];
                break;
            }
        }
    }
    Val dark = global[g::weather_Darkness] * 0.01;
    for (auto layer : With(Obj(pParallax))) {
        // Done on every unpaused frame, even with the view at rest, because scrolling and jiggling
        // go on without camera movement.
        self[drawOffset_X] = self[x] + self[scrollX] + self[chaos_JIGGLING_X];
        self[drawOffset_Y] = self[y] + self[scrollY] + self[chaos_JIGGLING_Y];
        // A layer's request for new colours waits until timer_Wave_3 reads 3, and its flag is
        // cleared only when the work is done.
        if (!Eq(global[g::timer_Wave_3], 3) || Not(self[bgUpdate])) continue;
        self[bgUpdate] = 0;
        if (IsTrue(self[silhouette])) {
            // silhouette is one more than the percentage added to 0.9: a value of 1 gives 0.9 and
            // 11 gives 1.
            self[backlight] = (self[silhouette] - 1) * 0.01 + 0.9;
        } else {
            self[bgColour] = global[g::weather_BackgroundColour];
            Val lit = Clamp(self[bgBacklight] - dark, 0, 1);
            // With bgBacklight 0.8 and a darkness of 30, lit is 0.5; at intensity 1 and full alpha
            // the result is 0.5. More darkness lowers lit and so raises backlight toward 1.
            self[backlight] = 1 - Clamp(lit / global[g::weather_BacklightIntensity] * self[image_alpha], 0, 1);
        }
        Call(colour_RGB, self[bgColour]);
    }
    // This count stands still during pauses, so the sway below resumes where it stopped.
    // GameMaker's sin takes radians, so the 0.005 wave repeats about every 1257 frames.
    Val t = global[g::frameCount_WithoutPauses];
    for (auto tornado : With(Obj(oBackground_5_Tornado_1))) {
        Val a = Call(fn::sin, t * 0.005) * 50;
        Val b = Call(fn::sin, t * 0.00025) * 20;
        // Here self is the zone and other the tornado, so image_xscale is the zone's own and wider
        // zones are shifted further left.
        for (auto zone : With(self[weatherL])) self[x] = other[lastX] + a - self[image_xscale] * 5 + 50;
        for (auto zone : With(self[weatherR])) self[x] = other[lastX] + b + 200;
        self[drawOffset_X] = self[x] + a;
        self[drawOffset_Y] = self[y] + b;
    }
    for (auto tornado : With(Obj(oBackground_5_Tornado_2))) {
        Val a = Call(fn::sin, t * 0.005) * 25;
        Val b = Call(fn::sin, t * 0.00025) * 10;
        self[x] = global[g::view_X] - 32;
        // The drawn position closes half the gap to x each frame, 40 pixels becoming 20 and then
        // 10, so it trails the view softly.
        self[drawOffset_X2] = self[drawOffset_X2] + (self[x] - self[drawOffset_X2]) * 0.5;
        self[drawOffset_X] = self[drawOffset_X2] + a;
        self[drawOffset_Y] = self[y] + b;
    }
    for (auto fast : With(Obj(kFastBackground))) {
        self[x] = global[g::view_X] * 1.5 - self[room_width] - 640;
        self[drawOffset_X2] = self[drawOffset_X2] + (self[x] - self[drawOffset_X2]) * 0.25;
        self[drawOffset_X] = self[drawOffset_X2];
        self[drawOffset_Y] = self[y];
    }
    for (auto sunset : With(Obj(oBackground_6_Sunset))) {
        Val fx = other[x];
        // The share of the room the camera's focus has covered past x 160, and zero before that.
        // At focus 960 in a room 1600 wide it is 0.5.
        Val share = (fx / self[room_width] - 160 / self[room_width]) * (Gt(fx, 160) ? 1 : 0);
        Val d = self[travelDistance] * share;
        // Only a larger value is stored, so the sunset sinks as the focus moves right and does not
        // rise again when it turns back.
        if (Gt(d, self[drawOffset_Y2])) self[drawOffset_Y2] = d;
        self[drawOffset_X] = self[x];
        self[drawOffset_Y] = self[y] + self[drawOffset_Y2];
        // These follow the sunset at three quarters of its depth: an offset of 50 there gives 37.5
        // here. Here other is the sunset, no longer the camera.
        for (auto follower : With(Obj(kSinkingBackground))) self[drawOffset_Y] = self[y] + other[drawOffset_Y2] * 0.75;
    }
}

KWL_EVENT_FRAME(kwl_Object_oCamera_Step_2, CameraEndStep);
