// Stage 36, s36: its bells. Two runs of bells are rung in order (five and
// four bells, each knowing its place and the run's length), and two bells
// are timed: each stays lit for 18 frames once rung.
#include "game/rooms/RoomCode.h"

namespace {

constexpr double kBellTime = 18;

void InSequence(kwl::Frame& f, double place, double length) {
    f.self[sequenceValue] = place;
    f.self[sequenceMax] = length;
}

}  // namespace

// Routines 1 to 5: the run of five.
KWL_EVENT(kwl_RoomCC_s36_1_Create) { InSequence(*this, 1, 5); }
KWL_EVENT(kwl_RoomCC_s36_2_Create) { InSequence(*this, 2, 5); }
KWL_EVENT(kwl_RoomCC_s36_3_Create) { InSequence(*this, 3, 5); }
KWL_EVENT(kwl_RoomCC_s36_4_Create) { InSequence(*this, 4, 5); }
KWL_EVENT(kwl_RoomCC_s36_5_Create) { InSequence(*this, 5, 5); }

// Routines 13 to 16: the run of four.
KWL_EVENT(kwl_RoomCC_s36_13_Create) { InSequence(*this, 1, 4); }
KWL_EVENT(kwl_RoomCC_s36_14_Create) { InSequence(*this, 2, 4); }
KWL_EVENT(kwl_RoomCC_s36_15_Create) { InSequence(*this, 3, 4); }
KWL_EVENT(kwl_RoomCC_s36_16_Create) { InSequence(*this, 4, 4); }

// Routines 27 and 28: the timed pair.
KWL_EVENT(kwl_RoomCC_s36_27_Create) { self[isTimed] = kBellTime; }
KWL_EVENT(kwl_RoomCC_s36_28_Create) { self[isTimed] = kBellTime; }
