// The middle of a player's on-foot movement: the horizontal speed model, the
// action and jump dispatch, the vertical motion with the kill plane and the
// partner actions.
#include "game/objects/oPlayerBatcher.h"

// Least form: the speed model and the dispatch are not built yet.
void PlayerBatcherStep::OnFootSpeedAndDispatch() {}
