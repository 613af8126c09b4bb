// The boss-fight avatars' shared contact methods. Each avatar's create binds
// its pair with Method(...): the attack outcome of one contact (strike,
// recoil or hurt) and the rumble of the living players' gamepads.
#pragma once

class ZBObjectBase;
struct RValue;

// Capt. Pipt avatar: attackOutcome(canHurt = 1, contactSource) -> 1, 0 or -1.
RValue* avatar_CaptPipt_attackOutcome(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                                      RValue** argv);
RValue* avatar_CaptPipt_vibrateController(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                                          RValue** argv);

// Ruzova avatar: attackOutcome(canHurt = 1) -> 1 or 0.
RValue* avatar_Ruzova_attackOutcome(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                                    RValue** argv);
RValue* avatar_Ruzova_vibrateController(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                                        RValue** argv);
