// __input_class_virtual, its frame-by-frame part: taking a touch that begins
// on the button, following it every frame, reporting the button's verbs to
// the touch player, and the short history of touch positions.
#include <math.h>

#include "game/names/Names.h"

namespace {

// The sector of a direction: floor(theta / divisor + offset) mod count, in
// single precision as the direction itself is.
int Sector(double theta, float divisor, float offset, int count) {
    const float reciprocal = 1.0f / divisor;
    const float scaled = static_cast<float>(theta) * reciprocal + offset;
    int k = static_cast<int>(floorf(scaled)) % count;
    if (k < 0) k += count;
    return k;
}

// A digital direction report: raw 1, value 1.
void Report(kwl::Frame& f, const kwl::Val& player, const kwl::Val& verb) {
    f.Of(player).Call(verb_set_from_virtual_, verb, 1, 1, false);
}

// One axis of a thumbstick: its dead zone and full-output distances applied
// to the pixel offset on that axis. Reversed thresholds scale the other way
// (full output near the centre); equal ones leave nothing to divide by and
// make a step instead.
double StickAxis(double offset, double low, double high) {
    const double span = high - low;
    double level = !Eq(span, 0) ? (fabs(offset) - low) / span : (fabs(offset) > low ? 1.0 : 0.0);
    level = level < 0 ? 0 : (level > 1 ? 1 : level);
    return offset > 0 ? level : (offset < 0 ? -level : 0.0);
}

}  // namespace

// __capture_touchpoint(device): takes a touch that began on this device this
// frame when it lies in the shape; answers whether it did.
KWL_METHOD(input_virtual_capture_touchpoint, "__capture_touchpoint", 48, "__input_class_virtual", 1) {
    Val device = arg(0);
    if (!IsUndefined(self[touch_device_]) || IsUndefined(self[circular_]) || Not(self[active_]) ||
        (IsTrue(self[first_touch_only_]) && Gt(device, 0))) {
        Return(false);
        return;
    }
    Val tx = Call(fn::device_mouse_x_to_gui, device);
    Val ty = Call(fn::device_mouse_y_to_gui, device);
    Val hit = IsTrue(self[circular_])
                  ? Call(fn::point_in_circle, tx, ty, self[x_], self[y_], self[radius_])
                  : Call(fn::point_in_rectangle, tx, ty, self[left_], self[top_], self[right_], self[bottom_]);
    if (IsTrue(hit)) {
        self[touch_start_x_] = tx;
        self[touch_start_y_] = ty;
        self[touch_x_] = self[touch_start_x_];
        self[touch_y_] = self[touch_start_y_];
        if (IsTrue(self[record_history_])) Of(self).Call(history_push_, tx, ty);
        self[touch_device_] = device;
        self[capture_frame_] = self[global_][frame_];
    }
    Return(IsTrue(hit));
}

// __tick(): follows the held touch for one frame: press, hold and release,
// the offset from the reference point, the normalised output, following the
// finger and the verbs reported to the touch player.
KWL_METHOD(input_virtual_tick, "__tick", 49, "__input_class_virtual", 0) {
    if (IsTrue(self[destroyed_]) || IsUndefined(self[touch_device_])) return;
    if (IsTrue(self[released_])) {
        Of(self).Call(clear_state_);
        if (IsTrue(self[destroyed_])) return;
    }
    Val player = self[global_][touch_player_];
    const bool captured = Eq(self[capture_frame_], self[global_][frame_]);
    if (captured) {
        self[pressed_] = true;
        self[held_] = true;
        self[released_] = false;
        self[prev_x_] = Call(fn::device_mouse_x_to_gui, self[touch_device_]);
        self[prev_y_] = Call(fn::device_mouse_y_to_gui, self[touch_device_]);
    } else {
        self[pressed_] = false;
        self[released_] = false;
    }
    if (Not(self[held_])) {
        self[prev_x_] = undefined;
        self[prev_y_] = undefined;
        return;
    }
    const bool down = IsTrue(self[momentary_]) ? captured
                                                : IsTrue(Call(fn::device_mouse_check_button, self[touch_device_], 1));
    if (!down) {
        self[pressed_] = false;
        self[held_] = false;
        self[released_] = true;
        return;
    }
    Of(player).Call(verb_set_from_virtual_, self[verb_click_], 1, 1, false);
    self[prev_x_] = self[touch_x_];
    self[prev_y_] = self[touch_y_];
    self[touch_x_] = Call(fn::device_mouse_x_to_gui, self[touch_device_]);
    self[touch_y_] = Call(fn::device_mouse_y_to_gui, self[touch_device_]);
    if (IsTrue(self[record_history_])) Of(self).Call(history_push_, self[touch_x_], self[touch_y_]);

    Val reference = Eq(self[type_], 6) ? Val(2) : Val(self[reference_]);
    Val dx;
    Val dy;
    if (Eq(reference, 0)) {
        dx = self[touch_x_] - self[x_];
        dy = self[touch_y_] - self[y_];
    } else if (Eq(reference, 1)) {
        dx = self[touch_x_] - self[touch_start_x_];
        dy = self[touch_y_] - self[touch_start_y_];
    } else if (Eq(reference, 2)) {
        dx = self[touch_x_] - self[prev_x_];
        dy = self[touch_y_] - self[prev_y_];
    } else {
        Call(input_error_, "Reference point type ("_s, Call(fn::string, self[reference_]), ") not supported"_s);
        return;
    }

    const Val s2 = dx * dx + dy * dy;
    Val scale = 0;
    Val d = 0;
    if (Le(s2, 0)) {
        self[normalized_x_] = 0;
        self[normalized_y_] = 0;
    } else {
        d = Call(fn::sqrt, s2);
        // Equal thresholds leave nothing to divide by and make a step: full
        // output past the distance. Reversed ones scale the other way.
        const Val span = self[threshold_max_] - self[threshold_min_];
        Val level = !Eq(span, 0) ? Val((d - self[threshold_min_]) / span)
                                 : Val(Gt(d, self[threshold_min_]) ? 1 : 0);
        scale = Clamp(level, 0, 1) / d;
        self[normalized_x_] = scale * dx;
        self[normalized_y_] = scale * dy;
        if (IsTrue(self[follow_])) {
            Val fx = 0;
            Val fy = 0;
            if (IsTrue(self[circular_])) {
                Val over = Max(0, d - self[radius_]);
                fx = over * dx / d;
                fy = over * dy / d;
            } else {
                fx = Min(0, self[touch_x_] - self[left_]) + Max(0, self[touch_x_] - self[right_]);
                fy = Min(0, self[touch_y_] - self[top_]) + Max(0, self[touch_y_] - self[bottom_]);
            }
            self[x_] += fx;
            self[y_] += fy;
            self[left_] += fx;
            self[top_] += fy;
            self[right_] += fx;
            self[bottom_] += fy;
        }
    }
    if (!Gt(scale, 0)) return;

    const double theta = ToReal(PointDirection(0, 0, self[normalized_x_], self[normalized_y_]));
    const double type = ToReal(self[type_]);
    if (type == 4) {
        Report(*this, player, Sector(theta, 180, 0, 2) == 1 ? Val(self[verb_down_]) : Val(self[verb_up_]));
    } else if (type == 3) {
        Report(*this, player, Sector(theta, 180, 1.5f, 2) == 1 ? Val(self[verb_right_]) : Val(self[verb_left_]));
    } else if (type == 1) {
        switch (Sector(theta, 90, 0.5f, 4)) {
            case 0: Report(*this, player, Val(self[verb_right_])); break;
            case 1: Report(*this, player, Val(self[verb_up_])); break;
            case 2: Report(*this, player, Val(self[verb_left_])); break;
            default: Report(*this, player, Val(self[verb_down_])); break;
        }
    } else if (type == 2) {
        const int k = Sector(theta, 45, 0.5f, 8);
        if (k == 0 || k == 1 || k == 7) Report(*this, player, Val(self[verb_right_]));
        if (k == 3 || k == 4 || k == 5) Report(*this, player, Val(self[verb_left_]));
        if (k == 1 || k == 2 || k == 3) Report(*this, player, Val(self[verb_up_]));
        if (k == 5 || k == 6 || k == 7) Report(*this, player, Val(self[verb_down_]));
    } else if (type == 5) {
        const double low = ToReal(self[threshold_min_]);
        const double high = ToReal(self[threshold_max_]);
        const double px = ToReal(dx);
        const double py = ToReal(dy);
        const double ax = StickAxis(px, low, high);
        const double ay = StickAxis(py, low, high);
        Of(player).Call(verb_set_from_virtual_, self[verb_left_], fmax(0, -px), fmax(0, -ax), true);
        Of(player).Call(verb_set_from_virtual_, self[verb_up_], fmax(0, -py), fmax(0, -ay), true);
        Of(player).Call(verb_set_from_virtual_, self[verb_right_], fmax(0, px), fmax(0, ax), true);
        Of(player).Call(verb_set_from_virtual_, self[verb_down_], fmax(0, py), fmax(0, ay), true);
    } else if (type == 6) {
        const double nx = ToReal(self[normalized_x_]);
        const double ny = ToReal(self[normalized_y_]);
        Of(player).Call(verb_set_from_virtual_, self[verb_left_], fmax(0, -nx), fmax(0, -nx), true);
        Of(player).Call(verb_set_from_virtual_, self[verb_up_], fmax(0, -ny), fmax(0, -ny), true);
        Of(player).Call(verb_set_from_virtual_, self[verb_right_], fmax(0, nx), fmax(0, nx), true);
        Of(player).Call(verb_set_from_virtual_, self[verb_down_], fmax(0, ny), fmax(0, ny), true);
    }
}

// __history_push(x, y): the oldest of the 11 entries is rewritten and becomes
// the newest, so recording allocates nothing.
KWL_METHOD(input_virtual_history_push, "__history_push", 50, "__input_class_virtual", 2) {
    Val entry = self[history_array_][10];
    entry[x] = arg(0);
    entry[y] = arg(1);
    Call(fn::array_delete, self[history_array_], 10, 1);
    Call(fn::array_insert, self[history_array_], 0, entry);
    self[history_count_] += 1;
}
