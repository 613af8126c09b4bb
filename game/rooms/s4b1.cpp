// Bonus room 1 of stage 4, s4b1: a 40-second bonus with two tag-team prompts
// tied to the helper Vorido; the second has a number as its clearing operand
// and a one-step touch window.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

constexpr double kPromptTagTeam = 159;
// The second prompt's clearing operand.
constexpr double kNeverClears = -9999;

void TagTeamPrompt(kwl::Frame& f) {
    f.self[buttonPrompt] = kPromptTagTeam;
    f.self[condition] = Obj(a::oVorido);
}

}  // namespace

KWL_ROOM(kwl_Room_s4b1_Create) { Call(room_Enter, 4, 40); }

KWL_ROOM_CC(kwl_RoomCC_s4b1_0_Create) { TagTeamPrompt(*this); }

KWL_ROOM_CC(kwl_RoomCC_s4b1_1_Create) {
    TagTeamPrompt(*this);
    self[clearCondition] = kNeverClears;
    self[collisionClear_Window] = 1;
}
