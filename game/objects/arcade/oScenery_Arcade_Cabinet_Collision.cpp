// The arcade cabinet and a touching player: the bump when a player moves
// across its upper half, the title card opened by a press of up (or at once
// after an insertion), the card's confirm and cancel, and the insertion of a
// held cartridge into a locked cabinet.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

constexpr double kNoInstance = -4;
// Values of the cabinet's menu field. The event below acts only on closed and open; at any other
// value a touch changes nothing, so input is ignored while the card opens or closes.
constexpr double kCardClosed = -1;
constexpr double kCardOpening = 1;
constexpr double kCardOpen = 2;
constexpr double kCardConfirmed = 3;
constexpr double kCardClosing = 5;
// Values of isActive. The drawing code has its own copies to choose the overlay frame and show the
// cartridge, so both must change together.
constexpr double kBump = 2;
constexpr double kInserting = 3;
constexpr double kCartridgeFound = 2;
constexpr double kCardMinScale = 0.125;
constexpr double kFlashSteps = 45;
// Player states: on a cabinet's title card, standing, inserting.
constexpr double kStateCabinet = 25;
constexpr double kStateStand = 0;
constexpr double kStateInsert = 13;
// The cabinet's starts counted in the events array stop at this.
constexpr double kStartsCounted = 3;
constexpr int kEventStarts = 2;

}  // namespace

// Self starts as the cabinet and other as the player. Inside the With loop self is the player,
// which is why cabinet fields go through Of(cabinet).
KWL_EVENT(kwl_Object_oScenery_Arcade_Cabinet_Collision_pPlayer) {
    if (IsTrue(global[g::pause_All])) return;
    Val cabinet = self[id];
    if (Not(self[bootGame]) && Not(self[isActive])) return;
    for (auto player : With(other)) {
        if (Eq(Of(cabinet)[menu], kCardClosed)) {
            // A pending bootGame skips the interaction, ground and up-press checks.
            if (Not(Of(cabinet)[bootGame])) {
                if (Not(Call(player_CanInteract))) return;
                if (Not(self[onGround])) return;
            }
            // Bump: moving across the cabinet's upper half.
            if (Lt(self[bbox_bottom], Of(cabinet)[bbox_mid]) &&
                (Ne(self[speed_H], 0) || Gt(Abs(self[speed_V]), 0.5))) {
                Of(cabinet)[isActive] = kBump;
                Of(cabinet)[image_index] = 0;
            }
            if (Not(Of(cabinet)[bootGame])) {
                // holdLock makes one press act once: it is set below when a press is accepted and
                // cleared only here, with up released. A release in the air clears nothing until
                // the player has landed.
                if (Not(self[act_Up])) {
                    Of(cabinet)[holdLock] = 0;
                    return;
                }
                if (IsTrue(Of(cabinet)[holdLock]) || Ne(Of(cabinet)[transition], kNoInstance)) return;
            }
            Of(cabinet)[holdLock] = 1;
            if (IsTrue(Of(cabinet)[bootGame]) || IsTrue(Of(cabinet)[isUnlocked])) {
                // Start: the title card opens.
                Of(cabinet)[bootGame] = 0;
                Of(cabinet)[menuController] = self[object_index];
                // A count of 2 becomes 3, and 3 stays 3.
                if (Lt(global[g::array_Events][kEventStarts], kStartsCounted)) global[g::array_Events][kEventStarts] += 1;
                // Puts every player into the cabinet state, not just the one touching.
                for (auto each : With(Obj(a::pPlayer))) Call(set_State, kStateCabinet);
                for (auto card : With(cabinet)) {
                    Call(cartridge_SFX, self[minigame]);
                    self[menu] = kCardOpening;
                    // Room position made relative to the view: x 500 with the view at 400 gives
                    // 98.
                    self[drawOffset_X] = self[x] - 2 - global[g::view_X];
                    self[drawOffset_Y] = self[y] - 27 - global[g::view_Y];
                    self[destX] = 160;
                    self[destY] = 90;
                    self[squish_XScale] = kCardMinScale;
                    self[squish_YScale] = kCardMinScale;
                }
                Call(sfx_Play, Snd(a::kSoundMenuOpenArcade), 100, 0, 0.4);
                // Self is the player again here, so the sound's handle is kept on the player.
                self[sfx_Action] = Call(sfx_Play, Of(cabinet)[minigameSFX], 100, 0, 0.5, self[sfx_Action]);
                return;
            }
            // Locked: insert the cartridge when it is held, else refuse.
            if (Not(Call(player_CanInteract))) return;
            if (Not(self[onGround])) return;
            // An insertion sets image_index to 0, so a player in that state is turned away until
            // the frame passes 1.
            if (!(Eq(self[baseState], kStateStand) || (Eq(self[baseState], kStateInsert) && Gt(self[image_index], 1)))) {
                return;
            }
            // Minigames count from 1 and rows from 0: minigame 3 reads row 2.
            if (Eq(global[g::array_Minigame][Of(cabinet)[minigame] - 1][0], kCartridgeFound)) {
                Val cabinetDepth = Of(cabinet)[depth];
                for (auto cannon : With(Obj(a::pCannon))) {
                    // A greater depth draws further back: with the cabinet at 100, the cannon gets
                    // 110 and its back image 120.
                    self[depth] = cabinetDepth + 10;
                    Of(self[backImage])[depth] = cabinetDepth + 20;
                }
                Call(cutscene, 1, 1);
                Call(reset_Walk);
                Call(reset_Movement, 1);
                self[image_index] = 0;
                Call(set_State, kStateInsert);
                Call(sfx_Play, Snd(a::kSoundCartridgeInsert), 80, 0);
                for (auto card : With(cabinet)) {
                    self[isActive] = kInserting;
                    // Self is the cabinet here, so the cartridge starts above the cabinet, not the
                    // player.
                    self[cartridgeX] = self[x];
                    self[cartridgeY] = self[y] - 20;
                    self[speed_V] = -5.5;
                }
            } else {
                Call(sound_Menu, Snd(a::kSoundRefusal), 1, 1, cabinet);
            }
        } else if (Eq(Of(cabinet)[menu], kCardOpen)) {
            // Confirm wins when both buttons are down.
            if (IsTrue(self[act_Confirm])) {
                Of(cabinet)[menu] = kCardConfirmed;
                Of(cabinet)[flashTime] = kFlashSteps;
                Call(sound_Menu, Snd(a::kSoundMenuEnter), 1, 1, cabinet);
            } else if (IsTrue(self[act_Cancel])) {
                for (auto card : With(cabinet)) {
                    self[menu] = kCardClosing;
                    // Worked out afresh from the view's present position.
                    self[destX] = self[x] - 2 - global[g::view_X];
                    self[destY] = self[y] - global[g::view_Y];
                }
                Call(sound_Menu, Snd(a::kSoundMenuBack), 1, 1, cabinet);
            }
        }
    }
}
