// __input_class_cursor: a player's cursor, a point the player steers with
// the mouse, the aim verbs or a gamepad's gyroscope, that game code can
// place, send on a timed glide, tie to an anchor with an elastic pull and
// confine to a limit. Each player slot holds one in __cursor; the player's
// tick calls __tick once per frame, after the library has measured the
// pointer and ticked the player's verbs.
//
// Positions and limits are in the cursor's coordinate space (__coord_space,
// one of the three spaces the pointer is measured in); times are frames of
// the library's clock. __tick is the only place that input, pull and glide
// move the cursor, and it always ends with the limit.
#include "game/assets/Assets.h"
#include "game/input_verbs/__input_player_routine.h"

namespace {

using game::assets::input_controller_object;

// The motion member each gyro axis setting picks.
const kwl::Str* const kAngularVelocity[] = {&"angular_velocity_x"_s, &"angular_velocity_y"_s, &"angular_velocity_z"_s};

// lerp as the library computes it: t * (b - a) + a.
kwl::Val Lerp(const kwl::In& a, const kwl::In& b, const kwl::In& t) { return t * (b - a) + a; }

struct CursorTick : kwl::Frame {
    Val state;      // the library global state
    Val player;     // the cursor's player slot
    Val invert;     // -1 while the player's cursor is inverted, else 1
    bool mouse_eligible = false;

    void Run();
    void Mouse();
    void Gyro();
    void AimVerbs();
    void Elastic();
    void Glide();
    // The gyro rate the axis setting picks from the motion data; undefined
    // for a setting other than 0, 1 or 2.
    Val Rate(const Val& motion, const Val& axis);
};

void CursorTick::Run() {
    state = self[global_];
    player = self[player_];
    self[prev_x_] = self[x_];
    self[prev_y_] = self[y_];
    invert = IsTrue(player[cursor_inverted_]) ? -1 : 1;
    mouse_eligible = IsTrue(state[game_input_allowed_]) && IsTrue(player[mouse_enabled_]) &&
                     IsTrue(Of(player).Call(source_contains_, Call(input_global_)[source_mouse_]));
    if ((IsTrue(state[pointer_moved_]) || IsTrue(self[using_mouse_])) && mouse_eligible &&
        IsTrue(state[mouse_allowed_])) {
        Mouse();
    }
    // A moving pointer that steers the cursor wins over the gyro and the
    // verbs for the frame; a rebinding player steers nothing.
    if (IsTrue(state[game_input_allowed_]) && IsTrue(state[cursor_verbs_valid_]) &&
        !(IsTrue(state[pointer_moved_]) && mouse_eligible) && Le(player[rebind_state_], 0)) {
        if (IsTrue(player[gyro_enabled_])) Gyro();
        AimVerbs();
    }
    if (Gt(self[elastic_strength_], 0) && Not(self[using_mouse_])) Elastic();
    if (IsTrue(self[translation_active_])) Glide();
    Of(self).Call(limit_);
}

// Captured, the pointer reports movement; free, the cursor sits on it.
void CursorTick::Mouse() {
    self[using_mouse_] = true;
    Val space = self[coord_space_];
    if (IsTrue(state[mouse_capture_])) {
        self[x_] += state[pointer_dx_][space];
        self[y_] += state[pointer_dy_][space] * invert;
    } else {
        self[x_] = state[pointer_x_][space];
        self[y_] = state[pointer_y_][space];
    }
}

// Angular velocity times the frame's seconds, scaled to the space's size and
// kept to whole tenths.
void CursorTick::Gyro() {
    Val motion;
    if (IsTrue(Call(fn::is_method, Call(fn::variable_struct_get, player, "__motion_data_get"_s)))) {
        motion = Of(player).Call(motion_data_get_);
    }
    if (Not(Call(fn::is_struct, motion))) return;
    Val rate_x = Rate(motion, player[gyro_axis_x_]);
    Val rate_y = Rate(motion, player[gyro_axis_y_]);
    // The frame's time belongs to instances, not structs: it is read on the
    // library's controller, whose step runs this tick.
    Val seconds = Of(AssetRef(REF_OBJECT, input_controller_object))[delta_time] / 1000000;
    if (!IsUndefined(rate_x)) {
        self[x_] += Call(fn::round, rate_x * seconds * player[gyro_screen_width_] * player[gyro_sensitivity_x_] * 10) / 10;
    }
    if (!IsUndefined(rate_y)) {
        self[y_] += Call(fn::round, rate_y * seconds * player[gyro_screen_height_] * player[gyro_sensitivity_y_] * 10) / 10 *
                    invert;
    }
}

kwl::Val CursorTick::Rate(const Val& motion, const Val& axis) {
    for (int a = 0; a < 3; ++a) {
        if (Eq(axis, a)) return Call(fn::variable_struct_get, motion, *kAngularVelocity[a]);
    }
    return Val();
}

// The aim verbs move the cursor by its speed per frame at full deflection.
void CursorTick::AimVerbs() {
    Val aim = Call(input_xy, "aim_left"_s, "aim_right"_s, "aim_up"_s, "aim_down"_s, player[index_], undefined);
    Val aim_x = aim[names::x];
    Val aim_y = aim[names::y];
    if (Ne(aim_x, 0) || Ne(aim_y, 0)) {
        self[using_mouse_] = false;
        self[x_] += self[speed_] * aim_x;
        self[y_] += self[speed_] * aim_y * invert;
    }
}

// The movement made so far in this frame is amplified, then the cursor is
// drawn toward the anchor by the strength's share of the distance left.
void CursorTick::Elastic() {
    Val strength = self[elastic_strength_];
    self[x_] += (self[x_] - self[prev_x_]) / strength;
    self[y_] += (self[y_] - self[prev_y_]) / strength;
    self[x_] = Lerp(self[x_], self[elastic_x_], strength);
    self[y_] = Lerp(self[y_], self[elastic_y_], strength);
}

// Linear in time; it overrides whatever moved a glided axis this frame. A
// negative duration never reaches its end and holds the start.
void CursorTick::Glide() {
    Val t = Clamp((Call(input_get_time_) - self[translation_start_time_]) /
                     (self[translation_end_time_] - self[translation_start_time_]),
                 0, 1);
    if (!IsUndefined(self[translation_end_x_])) {
        self[x_] = Lerp(self[translation_start_x_], self[translation_end_x_], t);
    }
    if (!IsUndefined(self[translation_end_y_])) {
        self[y_] = Lerp(self[translation_start_y_], self[translation_end_y_], t);
    }
    if (Ge(t, 1)) {
        self[translation_active_] = false;
        self[translation_end_x_] = undefined;
        self[translation_end_y_] = undefined;
    }
}

// The visible area of the cursor's space less a margin, turned with the
// camera in a room view at an angle.
struct CursorLimit : kwl::Frame {
    void Run();
    void Boundary();
};

void CursorLimit::Run() {
    if (!IsUndefined(self[limit_l_]) && !IsUndefined(self[limit_t_]) && !IsUndefined(self[limit_r_]) &&
        !IsUndefined(self[limit_b_])) {
        self[x_] = Clamp(self[x_], self[limit_l_], self[limit_r_]);
        self[y_] = Clamp(self[y_], self[limit_t_], self[limit_b_]);
    } else if (!IsUndefined(self[limit_x_]) && !IsUndefined(self[limit_y_]) && !IsUndefined(self[limit_radius_])) {
        Val dx = self[x_] - self[limit_x_];
        Val dy = self[y_] - self[limit_y_];
        Val d = Call(fn::sqrt, dx * dx + dy * dy);
        if (Gt(d, 0) && Gt(d, self[limit_radius_])) {
            Val k = self[limit_radius_] / d;
            self[x_] = self[limit_x_] + dx * k;
            self[y_] = self[limit_y_] + dy * k;
        }
    } else if (!IsUndefined(self[limit_boundary_margin_])) {
        Boundary();
    }
}

void CursorLimit::Boundary() {
    Val m = self[limit_boundary_margin_];
    Val space = self[coord_space_];
    Val left = 0;
    Val top = 0;
    Val right;
    Val bottom;
    Val angle = 0;
    bool camera_view = false;
    if (Eq(space, 0)) {
        if (IsTrue(self[view_enabled]) && IsTrue(self[view_visible][0])) {
            // A camera's view ends one unit inside left + width.
            Val camera = self[view_camera][0];
            camera_view = true;
            left = Call(fn::camera_get_view_x, camera);
            top = Call(fn::camera_get_view_y, camera);
            right = left + Call(fn::camera_get_view_width, camera) - 1;
            bottom = top + Call(fn::camera_get_view_height, camera) - 1;
            angle = Call(fn::camera_get_view_angle, camera);
        } else {
            right = self[room_width];
            bottom = self[room_height];
        }
    } else if (Eq(space, 1)) {
        right = Call(fn::display_get_gui_width);
        bottom = Call(fn::display_get_gui_height);
    } else if (Eq(space, 2)) {
        right = Call(fn::window_get_width);
        bottom = Call(fn::window_get_height);
    } else {
        return;  // a space with no visible area has no boundary
    }
    if (camera_view && Ne(angle, 0)) {
        // Clamped in the camera's own frame, then turned back exactly.
        Val cx = (left + right) / 2;
        Val cy = (top + bottom) / 2;
        Val c = Call(fn::dcos, -angle);
        Val s = Call(fn::dsin, -angle);
        Val rx = (self[x_] - cx) * c - (self[y_] - cy) * s;
        Val ry = (self[x_] - cx) * s + (self[y_] - cy) * c;
        rx = Clamp(rx, left + m - cx, right - m - cx);
        ry = Clamp(ry, top + m - cy, bottom - m - cy);
        self[x_] = cx + rx * c + ry * s;
        self[y_] = cy - rx * s + ry * c;
    } else {
        self[x_] = Clamp(self[x_], left + m, right - m);
        self[y_] = Clamp(self[y_], top + m, bottom - m);
    }
}

}  // namespace

void InputCursorLimitWrite(kwl::Frame& f, kwl::Val cursor, const kwl::Val (&limit)[8]) {
    cursor[limit_l_] = limit[0];
    cursor[limit_t_] = limit[1];
    cursor[limit_r_] = limit[2];
    cursor[limit_b_] = limit[3];
    cursor[limit_x_] = limit[4];
    cursor[limit_y_] = limit[5];
    cursor[limit_radius_] = limit[6];
    cursor[limit_boundary_margin_] = limit[7];
    f.Of(cursor).Call(limit_);
}

void InputCursorPoint(kwl::Frame& f, bool movement, const kwl::Var& axis) {
    kwl::Val player = f.arg(0, 0);
    kwl::Val cursor;
    if (!InputCursorOf(f, player, &cursor)) return;
    kwl::Val space = f.arg(1);
    if (InputAbsent(f, space)) space = cursor[coord_space_];
    // Movement goes through the same conversion as a point: an offset
    // between the spaces enters it.
    kwl::Val px = movement ? kwl::Val(cursor[x_] - cursor[prev_x_]) : kwl::Val(cursor[x_]);
    kwl::Val py = movement ? kwl::Val(cursor[y_] - cursor[prev_y_]) : kwl::Val(cursor[y_]);
    f.Return(f.Call(input_transform_coordinate_, px, py, cursor[coord_space_], space, undefined)[axis]);
}

// __set(x, y, relative = false): places the cursor; the previous position
// moves with it, so an absolute placing is no movement and a relative one
// keeps the movement as it was. No limit is applied until the next tick.
KWL_METHOD(input_cursor_set_method, "__set", 1, "__input_class_cursor", 3) {
    if (IsTrue(arg(2))) {
        self[x_] += arg(0);
        self[prev_x_] += arg(0);
        self[y_] += arg(1);
        self[prev_y_] += arg(1);
    } else {
        self[x_] = arg(0);
        self[y_] = arg(1);
        self[prev_x_] = arg(0);
        self[prev_y_] = arg(1);
    }
}

// __translate(x, y, duration, relative = false): a glide from where the
// cursor is now, arriving after duration frames; an undefined end leaves
// that axis out.
KWL_METHOD(input_cursor_translate_method, "__translate", 2, "__input_class_cursor", 4) {
    self[translation_start_x_] = self[x_];
    self[translation_start_y_] = self[y_];
    if (IsTrue(arg(3))) {
        self[translation_end_x_] = IsUndefined(self[translation_start_x_]) || IsUndefined(arg(0))
                                       ? Val()
                                       : Val(self[translation_start_x_] + arg(0));
        self[translation_end_y_] = IsUndefined(self[translation_start_y_]) || IsUndefined(arg(1))
                                       ? Val()
                                       : Val(self[translation_start_y_] + arg(1));
    } else {
        self[translation_end_x_] = arg(0);
        self[translation_end_y_] = arg(1);
    }
    self[translation_active_] = true;
    self[translation_start_time_] = Call(input_get_time_);
    self[translation_end_time_] = self[translation_start_time_] + arg(2);
}

// __tick(): the cursor's frame.
KWL_METHOD_FRAME(input_cursor_tick, "__tick", 3, "__input_class_cursor", CursorTick, 0);

// __limit(): the position kept inside the box, else the circle, else the
// boundary; the previous position stays, so a limit's push is movement.
KWL_METHOD_FRAME(input_cursor_limit, "__limit", 4, "__input_class_cursor", CursorLimit, 0);

// function __input_class_cursor() constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_cursor, 0) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(set_) = Unbound(input_cursor_set_method);
        Static(translate_) = Unbound(input_cursor_translate_method);
        Static(tick_) = Unbound(input_cursor_tick);
        Static(limit_) = Unbound(input_cursor_limit);
    }
    self[player_] = undefined;
    self[prev_x_] = 0;
    self[prev_y_] = 0;
    self[x_] = 0;
    self[y_] = 0;
    self[limit_l_] = undefined;
    self[limit_t_] = undefined;
    self[limit_r_] = undefined;
    self[limit_b_] = undefined;
    self[limit_x_] = undefined;
    self[limit_y_] = undefined;
    self[limit_radius_] = undefined;
    self[limit_boundary_margin_] = undefined;
    self[elastic_x_] = undefined;
    self[elastic_y_] = undefined;
    self[elastic_strength_] = 0;
    self[translation_active_] = false;
    self[translation_start_x_] = undefined;
    self[translation_start_y_] = undefined;
    self[translation_start_time_] = undefined;
    self[translation_end_x_] = undefined;
    self[translation_end_y_] = undefined;
    self[translation_end_time_] = undefined;
    self[using_mouse_] = false;
    self[speed_] = 5;
    self[coord_space_] = 0;
}
