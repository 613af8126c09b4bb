// The example game's player object.
#include "tests/code/example/Names.h"

// The player's step: a global, its own variables, every enemy through `with`,
// a new shot set up by instance id and by object index, and a script called
// with one argument of two.
KWL_EVENT(kwl_Object_oPlayer_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    self[speed_H] += 0.5;
    for (auto enemy : With(pEnemy)) {
        self[hp] -= other[power];
        if (Le(self[hp], 0)) global[g::kills_Total] += 1;
    }
    Val shot = Call(fn::instance_create_depth, 16, 32, 0, oShot);
    Of(shot)[speed_H] = self[speed_H] * 2;
    Of(oShot)[power] = self[power];
    Call(player_Damage, self);
}

// `with` over each kind of target; `hits` of the player counts the passes.
KWL_EVENT(kwl_Object_oPlayer_Other_10) {
    for (auto inst : With(self)) other[hits] += 1;
    for (auto inst : With(other)) other[hits] += 10;
    for (auto inst : With(all)) other[hits] += 100;
    for (auto inst : With(noone)) other[hits] += 1000;
    for (auto inst : With(self[target_Id])) self[hp] = 0;
}

// The player's creation catches what level_Load throws and keeps the parts of
// the error struct.
KWL_EVENT(kwl_Object_oPlayer_Create_0) {
    KWL_TRY {
        self[level_Result] = Call(level_Load, self[level_Name]);
    } KWL_CATCH(e) {
        if (IsString(e)) {
            self[level_Result] = e;
            return;
        }
        self[level_Result] = e[message];
        self[error_Where] = e[script];
        self[error_Line] = e[line];
        self[error_Stack] = e[stacktrace];
        self[error_Report] = e[longMessage];
    }
}

// User event 1: boxes through the constructor, its statics and its method.
KWL_EVENT(kwl_Object_oPlayer_Other_11) {
    Val box = New(Hitbox, 8);
    Val wide = New(Hitbox, 10, 2);
    Of(wide).Call(grow, 3);
    self[box_Area] = Of(box).Call(area) + Of(wide).Call(area);
    self[boxes_Made] = box[made];
}
