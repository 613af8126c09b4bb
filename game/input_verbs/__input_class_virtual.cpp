// __input_class_virtual: an on-screen virtual button, a rectangle or circle
// of the GUI layer that a touch point (or the mouse) holds. This file holds
// the record, its shapes, lifecycle, settings, state queries, history and
// debug drawing; touch capture and the per-frame tick are in
// __input_class_virtual_tick.cpp.
#include "game/names/Names.h"

// The methods of the tick file.
RValue* input_virtual_capture_touchpoint(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                                         RValue** argv);
RValue* input_virtual_tick(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* input_virtual_history_push(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                                   RValue** argv);

namespace {

// The number of positions the touch history covers besides the newest.
constexpr int kHistoryFrames = 10;

// The sampling count of a history measure: the argument (10 when missing),
// limited by what was pushed. Below 1 means there is nothing to measure.
kwl::Val HistoryCount(kwl::Frame& f, const kwl::Val& frames) {
    return Min(f.self[history_count_] - 1, frames, kHistoryFrames);
}

// The history entry at a sampling count, the count's fraction dropped.
int EntryIndex(const kwl::Val& n) { return static_cast<int>(kwl::ToReal(n)); }

}  // namespace

// ---- lifecycle and shapes ----

// destroy(): the button is dead; the system tick drops it from the list.
KWL_METHOD(input_virtual_destroy, "destroy", 1, "__input_class_virtual", 0) {
    self[destroyed_] = true;
    self[global_][virtual_order_dirty_] = true;
}

// debug_draw(): the shape, full while a player takes touch input and the
// button is active (the inner shape filled while held), else a faint outline.
KWL_METHOD(input_virtual_draw_debug, "debug_draw", 2, "__input_class_virtual", 0) {
    if (IsTrue(self[destroyed_]) || IsTrue(self[background_])) return;
    if (IsTrue(self[active_]) && IsTrue(Call(fn::is_struct, self[global_][touch_player_]))) {
        if (Eq(self[circular_], true)) {
            Call(fn::draw_circle, self[x_], self[y_], self[radius_], true);
            Call(fn::draw_circle, self[x_], self[y_], self[radius_] - 4, true);
            Call(fn::draw_circle, self[x_], self[y_], self[radius_] - 8, Not(self[held_]));
        } else if (Eq(self[circular_], false)) {
            Call(fn::draw_rectangle, self[left_], self[top_], self[right_], self[bottom_], true);
            Call(fn::draw_rectangle, self[left_] + 4, self[top_] + 4, self[right_] - 4, self[bottom_] - 4, true);
            Call(fn::draw_rectangle, self[left_] + 8, self[top_] + 8, self[right_] - 8, self[bottom_] - 8,
                 Not(self[held_]));
        }
        return;
    }
    Val alpha = Call(fn::draw_get_alpha);
    Call(fn::draw_set_alpha, alpha * 0.33);
    if (Eq(self[circular_], true)) {
        Call(fn::draw_circle, self[x_], self[y_], self[radius_], true);
    } else if (Eq(self[circular_], false)) {
        Call(fn::draw_rectangle, self[left_], self[top_], self[right_], self[bottom_], true);
    }
    Call(fn::draw_set_alpha, alpha);
}

// rectangle(left, top, right, bottom): a box spanned by two opposite corners.
KWL_METHOD(input_virtual_rectangle, "rectangle", 3, "__input_class_virtual", 4) {
    if (IsTrue(self[destroyed_]) || IsTrue(self[background_])) {
        Return(self);
        return;
    }
    Val l = Min(arg(0), arg(2));
    Val t = Min(arg(1), arg(3));
    Val r = Max(arg(0), arg(2));
    Val b = Max(arg(1), arg(3));
    self[circular_] = false;
    self[left_] = l;
    self[top_] = t;
    self[right_] = r;
    self[bottom_] = b;
    self[width_] = 1 + r - l;
    self[height_] = 1 + b - t;
    self[x_] = 0.5 * (l + r);
    self[y_] = 0.5 * (t + b);
    self[radius_] = undefined;
    self[start_x_] = self[x_];
    self[start_y_] = self[y_];
    Return(self);
}

// circle(x, y, radius)
KWL_METHOD(input_virtual_circle, "circle", 4, "__input_class_virtual", 3) {
    if (IsTrue(self[destroyed_]) || IsTrue(self[background_])) {
        Return(self);
        return;
    }
    self[circular_] = true;
    self[left_] = arg(0) - arg(2);
    self[top_] = arg(1) - arg(2);
    self[right_] = arg(0) + arg(2);
    self[bottom_] = arg(1) + arg(2);
    self[width_] = 2 * arg(2);
    self[height_] = 2 * arg(2);
    self[x_] = arg(0);
    self[y_] = arg(1);
    self[radius_] = arg(2);
    self[start_x_] = self[x_];
    self[start_y_] = self[y_];
    Return(self);
}

// get_position(): the shape, in one struct shared by every button.
KWL_METHOD(input_virtual_get_position, "get_position", 5, "__input_class_virtual", 0) {
    Val out = self[position_struct_];
    out[left] = self[left_];
    out[top] = self[top_];
    out[right] = self[right_];
    out[bottom] = self[bottom_];
    out[width] = self[width_];
    out[height] = self[height_];
    out[x] = self[x_];
    out[y] = self[y_];
    out[radius] = self[radius_];
    Return(out);
}

// ---- types and verbs ----

namespace {

// Stores a type and its five verbs, unless the button is dead or the
// background; answers the button.
void SetType(kwl::Frame& f, int type, const kwl::In& click, const kwl::In& left, const kwl::In& right,
             const kwl::In& up, const kwl::In& down) {
    if (!IsTrue(f.self[destroyed_]) && !IsTrue(f.self[background_])) {
        f.self[type_] = f.Call(fn::int64, type);
        f.self[verb_click_] = click;
        f.self[verb_left_] = left;
        f.self[verb_right_] = right;
        f.self[verb_up_] = up;
        f.self[verb_down_] = down;
    }
    f.Return(f.self);
}

}  // namespace

// button(click)
KWL_METHOD(input_virtual_button, "button", 6, "__input_class_virtual", 1) {
    SetType(*this, 0, arg(0), undefined, undefined, undefined, undefined);
}

// hpad(click, left, right)
KWL_METHOD(input_virtual_hpad, "hpad", 7, "__input_class_virtual", 3) {
    SetType(*this, 3, arg(0), arg(1), arg(2), undefined, undefined);
}

// vpad(click, up, down)
KWL_METHOD(input_virtual_vpad, "vpad", 8, "__input_class_virtual", 3) {
    SetType(*this, 4, arg(0), undefined, undefined, arg(1), arg(2));
}

// dpad(click, left, right, up, down, four_way = false)
KWL_METHOD(input_virtual_dpad, "dpad", 9, "__input_class_virtual", 6) {
    SetType(*this, IsTrue(arg(5)) ? 1 : 2, arg(0), arg(1), arg(2), arg(3), arg(4));
}

// thumbstick(click, left, right, up, down)
KWL_METHOD(input_virtual_thumbstick, "thumbstick", 10, "__input_class_virtual", 5) {
    SetType(*this, 5, arg(0), arg(1), arg(2), arg(3), arg(4));
}

// touchpad(click, left, right, up, down)
KWL_METHOD(input_virtual_touchpad, "touchpad", 11, "__input_class_virtual", 5) {
    SetType(*this, 6, arg(0), arg(1), arg(2), arg(3), arg(4));
}

KWL_METHOD(input_virtual_get_type, "get_type", 12, "__input_class_virtual", 0) { Return(self[type_]); }

// get_verbs(): the five verbs, in one struct shared by every button.
KWL_METHOD(input_virtual_get_verbs, "get_verbs", 13, "__input_class_virtual", 0) {
    Val out = self[verbs_struct_];
    out[click] = self[verb_click_];
    out[left] = self[verb_left_];
    out[right] = self[verb_right_];
    out[up] = self[verb_up_];
    out[down] = self[verb_down_];
    Return(out);
}

// ---- behaviour settings ----

// threshold(min, max): the analogue dead zone and full-output distances.
KWL_METHOD(input_virtual_threshold, "threshold", 14, "__input_class_virtual", 2) {
    if (Not(self[destroyed_])) {
        self[threshold_min_] = arg(0);
        self[threshold_max_] = arg(1);
    }
    Return(self);
}

// get_threshold(): both thresholds, in one struct shared by every button.
KWL_METHOD(input_virtual_get_threshold, "get_threshold", 15, "__input_class_virtual", 0) {
    Val out = self[threshold_struct_];
    out[mini] = self[threshold_min_];
    out[maxi] = self[threshold_max_];
    Return(out);
}

// active(state): an inactive button takes no touch; turning it off releases it.
KWL_METHOD(input_virtual_active, "active", 16, "__input_class_virtual", 1) {
    if (Not(self[destroyed_])) {
        if (Not(arg(0)) && IsTrue(self[active_])) Of(self).Call(clear_state_);
        self[active_] = arg(0);
    }
    Return(self);
}

KWL_METHOD(input_virtual_get_active, "get_active", 17, "__input_class_virtual", 0) { Return(self[active_]); }

// priority(value): higher priorities are offered touches first.
KWL_METHOD(input_virtual_priority, "priority", 18, "__input_class_virtual", 1) {
    if (Not(self[destroyed_]) && Ne(arg(0), self[priority_])) {
        self[priority_] = arg(0);
        self[global_][virtual_order_dirty_] = true;
    }
    Return(self);
}

KWL_METHOD(input_virtual_get_priority, "get_priority", 19, "__input_class_virtual", 0) { Return(self[priority_]); }

// follow(state): the held button is dragged along with the touch.
KWL_METHOD(input_virtual_follow, "follow", 20, "__input_class_virtual", 1) {
    if (Not(self[destroyed_])) self[follow_] = arg(0);
    Return(self);
}

KWL_METHOD(input_virtual_get_follow, "get_follow", 21, "__input_class_virtual", 0) { Return(self[follow_]); }

// release_behavior(value): 0 stay, 1 destroy itself, 2 move back.
KWL_METHOD(input_virtual_release_behavior, "release_behavior", 22, "__input_class_virtual", 1) {
    self[release_behavior_] = arg(0);
    Return(self);
}

KWL_METHOD(input_virtual_get_release_behavior, "get_release_behavior", 23, "__input_class_virtual", 0) {
    Return(self[release_behavior_]);
}

// first_touch_only(state): only touch point 0 may take the button.
KWL_METHOD(input_virtual_first_touch_only, "first_touch_only", 24, "__input_class_virtual", 1) {
    if (IsTrue(arg(0)) && IsNumber(self[touch_device_]) && Gt(self[touch_device_], 0)) {
        Of(self).Call(clear_state_);
    }
    self[first_touch_only_] = arg(0);
    Return(self);
}

KWL_METHOD(input_virtual_get_first_touch_only, "get_first_touch_only", 25, "__input_class_virtual", 0) {
    Return(self[first_touch_only_]);
}

// reference_point(value): 0 the centre, 1 where the touch began, 2 the
// previous frame's position.
KWL_METHOD(input_virtual_reference_point, "reference_point", 26, "__input_class_virtual", 1) {
    self[reference_] = arg(0);
    Return(self);
}

KWL_METHOD(input_virtual_get_reference_point, "get_reference_point", 27, "__input_class_virtual", 0) {
    Return(self[reference_]);
}

// momentary(state): a touch holds the button for its first frame only.
KWL_METHOD(input_virtual_momentary, "momentary", 28, "__input_class_virtual", 1) {
    self[momentary_] = arg(0);
    Return(self);
}

KWL_METHOD(input_virtual_get_momentary, "get_momentary", 29, "__input_class_virtual", 0) {
    Return(self[momentary_]);
}

// ---- state and touch values ----

namespace {

// A member's value, or the fixed answer of a dead button.
void Answer(kwl::Frame& f, const kwl::VarAt& member, const kwl::In& dead) {
    if (IsTrue(f.self[destroyed_])) {
        f.Return(dead);
    } else {
        f.Return(f.self[member]);
    }
}

// The movement of the touch over the last frame along one axis.
void Delta(kwl::Frame& f, const kwl::VarAt& now, const kwl::VarAt& before) {
    if (IsTrue(f.self[destroyed_]) || IsUndefined(f.self[before])) {
        f.Return(0);
    } else {
        f.Return(f.self[now] - f.self[before]);
    }
}

}  // namespace

KWL_METHOD(input_virtual_pressed, "pressed", 30, "__input_class_virtual", 0) { Answer(*this, pressed_, false); }
KWL_METHOD(input_virtual_check, "check", 31, "__input_class_virtual", 0) { Answer(*this, held_, false); }
KWL_METHOD(input_virtual_released, "released", 32, "__input_class_virtual", 0) { Answer(*this, released_, false); }
KWL_METHOD(input_virtual_get_x, "get_x", 33, "__input_class_virtual", 0) { Answer(*this, normalized_x_, 0); }
KWL_METHOD(input_virtual_get_y, "get_y", 34, "__input_class_virtual", 0) { Answer(*this, normalized_y_, 0); }
KWL_METHOD(input_virtual_get_touch_x, "get_touch_x", 35, "__input_class_virtual", 0) {
    Answer(*this, touch_x_, 0);
}
KWL_METHOD(input_virtual_get_touch_y, "get_touch_y", 36, "__input_class_virtual", 0) {
    Answer(*this, touch_y_, 0);
}
KWL_METHOD(input_virtual_get_touch_dx, "get_touch_dx", 37, "__input_class_virtual", 0) {
    Delta(*this, touch_x_, prev_x_);
}
KWL_METHOD(input_virtual_get_touch_dy, "get_touch_dy", 38, "__input_class_virtual", 0) {
    Delta(*this, touch_y_, prev_y_);
}
KWL_METHOD(input_virtual_get_touch_start_x, "get_touch_start_x", 39, "__input_class_virtual", 0) {
    Answer(*this, touch_start_x_, 0);
}
KWL_METHOD(input_virtual_get_touch_start_y, "get_touch_start_y", 40, "__input_class_virtual", 0) {
    Answer(*this, touch_start_y_, 0);
}

// ---- touch history ----

// record_history(state): turning it on starts an empty history of 11
// entries, newest first; turning it off drops it.
KWL_METHOD(input_virtual_record_history, "record_history", 41, "__input_class_virtual", 1) {
    if (IsTrue(self[destroyed_])) return;
    self[record_history_] = arg(0);
    if (Ne(self[record_history_], Call(fn::is_array, self[history_array_]))) {
        if (IsTrue(self[record_history_])) {
            self[history_array_] = Call(fn::array_create, kHistoryFrames + 1, undefined);
            self[history_count_] = 0;
            for (int i = 0; i <= kHistoryFrames; ++i) {
                Val entry = Struct();
                entry[x] = undefined;
                entry[y] = undefined;
                self[history_array_][i] = entry;
            }
        } else {
            self[history_array_] = undefined;
            self[history_count_] = 0;
        }
    }
    Return(self);
}

KWL_METHOD(input_virtual_get_history, "get_history", 42, "__input_class_virtual", 0) {
    if (IsTrue(self[destroyed_])) return;
    Return(self[history_array_]);
}

namespace {

// The checked sampling count of a history measure; false when the call ends
// here (a dead button, or an error reported).
bool CheckedFrames(kwl::Frame& f, kwl::Val& frames) {
    if (IsUndefined(frames)) frames = kHistoryFrames;
    if (IsTrue(f.self[destroyed_])) return false;
    if (Le(frames, 0)) {
        f.Call(input_error_, "Number of sampling frames must be 1 or greater"_s);
        return false;
    }
    if (Gt(frames, kHistoryFrames)) {
        f.Call(input_error_, "Number of sampling frames ("_s, f.Call(fn::string, frames),
               ") cannot exceed INPUT_TOUCH_HISTORY_FRAMES ("_s, f.Call(fn::string, kHistoryFrames), ")"_s);
        return false;
    }
    return true;
}

}  // namespace

// get_history_direction(frames = 10): from the position that many pushes ago
// to the newest, in degrees.
KWL_METHOD(input_virtual_get_history_direction, "get_history_direction", 43, "__input_class_virtual", 1) {
    Val frames = arg(0);
    if (!CheckedFrames(*this, frames)) return;
    Val n = HistoryCount(*this, frames);
    if (Le(n, 0)) {
        Return(0);
        return;
    }
    Val newest = self[history_array_][0];
    Val oldest = self[history_array_][EntryIndex(n)];
    Return(PointDirection(oldest[x], oldest[y], newest[x], newest[y]));
}

// get_history_distance(frames = 10): the length of the path through the last
// frames + 1 positions.
KWL_METHOD(input_virtual_get_history_distance, "get_history_distance", 44, "__input_class_virtual", 1) {
    Val frames = arg(0);
    if (!CheckedFrames(*this, frames)) return;
    Val n = HistoryCount(*this, frames);
    if (Le(n, 0)) {
        Return(0);
        return;
    }
    Val total = 0;
    Val previous = self[history_array_][0];
    for (int i = 1; i <= EntryIndex(n); ++i) {
        Val entry = self[history_array_][i];
        Val dx = entry[x] - previous[x];
        Val dy = entry[y] - previous[y];
        total += Call(fn::sqrt, dx * dx + dy * dy);
        previous = entry;
    }
    Return(total);
}

// get_history_speed(frames = 10): the path length per pushed frame.
KWL_METHOD(input_virtual_get_history_speed, "get_history_speed", 45, "__input_class_virtual", 1) {
    Val frames = arg(0);
    if (IsUndefined(frames)) frames = kHistoryFrames;
    if (IsTrue(self[destroyed_])) return;
    Val n = HistoryCount(*this, frames);
    if (Le(n, 0)) {
        Return(0);
        return;
    }
    Return(Of(self).Call(get_history_distance, n) / n);
}

// ---- library-internal ----

// __set_as_background(): the catch-all square behind every other button.
KWL_METHOD(input_virtual_set_as_background, "__set_as_background", 46, "__input_class_virtual", 0) {
    Val size = Max(Call(fn::display_get_width), Call(fn::display_get_height));
    Of(self).Call(rectangle, 0, 0, size, size);
    self[priority_] = -self[infinity];
    self[background_] = true;
    Return(self);
}

// __clear_state(): lets go of the touch, empties the history and applies the
// release behaviour.
KWL_METHOD(input_virtual_clear_state, "__clear_state", 47, "__input_class_virtual", 0) {
    self[touch_device_] = undefined;
    self[pressed_] = false;
    self[held_] = false;
    self[released_] = false;
    self[normalized_x_] = 0;
    self[normalized_y_] = 0;
    self[touch_x_] = undefined;
    self[touch_y_] = undefined;
    self[touch_start_x_] = undefined;
    self[touch_start_y_] = undefined;
    if (IsTrue(self[record_history_])) {
        self[history_count_] = 0;
        for (int i = 0; i <= kHistoryFrames; ++i) {
            self[history_array_][i][x] = undefined;
            self[history_array_][i][y] = undefined;
        }
    }
    if (Eq(self[release_behavior_], 2)) {
        if (!IsUndefined(self[start_x_]) && !IsUndefined(self[start_y_])) {
            Val dx = self[start_x_] - self[x_];
            Val dy = self[start_y_] - self[y_];
            self[left_] += dx;
            self[top_] += dy;
            self[right_] += dx;
            self[bottom_] += dy;
            self[x_] = self[start_x_];
            self[y_] = self[start_y_];
        }
    } else if (Eq(self[release_behavior_], 1)) {
        Of(self).Call(destroy);
    }
}

// function __input_class_virtual() constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_virtual, 0) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(destroy) = Unbound(input_virtual_destroy);
        Static(debug_draw) = Unbound(input_virtual_draw_debug);
        Static(rectangle) = Unbound(input_virtual_rectangle);
        Static(circle) = Unbound(input_virtual_circle);
        Static(get_position) = Unbound(input_virtual_get_position);
        Static(button) = Unbound(input_virtual_button);
        Static(hpad) = Unbound(input_virtual_hpad);
        Static(vpad) = Unbound(input_virtual_vpad);
        Static(dpad) = Unbound(input_virtual_dpad);
        Static(thumbstick) = Unbound(input_virtual_thumbstick);
        Static(touchpad) = Unbound(input_virtual_touchpad);
        Static(get_type) = Unbound(input_virtual_get_type);
        Static(get_verbs) = Unbound(input_virtual_get_verbs);
        Static(threshold) = Unbound(input_virtual_threshold);
        Static(get_threshold) = Unbound(input_virtual_get_threshold);
        Static(active) = Unbound(input_virtual_active);
        Static(get_active) = Unbound(input_virtual_get_active);
        Static(priority) = Unbound(input_virtual_priority);
        Static(get_priority) = Unbound(input_virtual_get_priority);
        Static(follow) = Unbound(input_virtual_follow);
        Static(get_follow) = Unbound(input_virtual_get_follow);
        Static(release_behavior) = Unbound(input_virtual_release_behavior);
        Static(get_release_behavior) = Unbound(input_virtual_get_release_behavior);
        Static(first_touch_only) = Unbound(input_virtual_first_touch_only);
        Static(get_first_touch_only) = Unbound(input_virtual_get_first_touch_only);
        Static(reference_point) = Unbound(input_virtual_reference_point);
        Static(get_reference_point) = Unbound(input_virtual_get_reference_point);
        Static(momentary) = Unbound(input_virtual_momentary);
        Static(get_momentary) = Unbound(input_virtual_get_momentary);
        Static(pressed) = Unbound(input_virtual_pressed);
        Static(check) = Unbound(input_virtual_check);
        Static(released) = Unbound(input_virtual_released);
        Static(get_x) = Unbound(input_virtual_get_x);
        Static(get_y) = Unbound(input_virtual_get_y);
        Static(get_touch_x) = Unbound(input_virtual_get_touch_x);
        Static(get_touch_y) = Unbound(input_virtual_get_touch_y);
        Static(get_touch_dx) = Unbound(input_virtual_get_touch_dx);
        Static(get_touch_dy) = Unbound(input_virtual_get_touch_dy);
        Static(get_touch_start_x) = Unbound(input_virtual_get_touch_start_x);
        Static(get_touch_start_y) = Unbound(input_virtual_get_touch_start_y);
        Static(record_history) = Unbound(input_virtual_record_history);
        Static(get_history) = Unbound(input_virtual_get_history);
        Static(get_history_direction) = Unbound(input_virtual_get_history_direction);
        Static(get_history_distance) = Unbound(input_virtual_get_history_distance);
        Static(get_history_speed) = Unbound(input_virtual_get_history_speed);
        Static(set_as_background_) = Unbound(input_virtual_set_as_background);
        Static(clear_state_) = Unbound(input_virtual_clear_state);
        Static(capture_touchpoint_) = Unbound(input_virtual_capture_touchpoint);
        Static(tick_) = Unbound(input_virtual_tick);
        Static(history_push_) = Unbound(input_virtual_history_push);
        // The result structs of get_position, get_verbs and get_threshold,
        // each shared by every button and refilled by every call.
        Val position = Struct();
        position[left] = undefined;
        position[top] = undefined;
        position[right] = undefined;
        position[bottom] = undefined;
        position[width] = undefined;
        position[height] = undefined;
        position[x] = undefined;
        position[y] = undefined;
        position[radius] = undefined;
        Static(position_struct_) = position;
        Val verbs = Struct();
        verbs[click] = undefined;
        verbs[left] = undefined;
        verbs[right] = undefined;
        verbs[up] = undefined;
        verbs[down] = undefined;
        Static(verbs_struct_) = verbs;
        Val thresholds = Struct();
        thresholds[mini] = undefined;
        thresholds[maxi] = undefined;
        Static(threshold_struct_) = thresholds;
    }
    Call(fn::array_push, self[global_][virtual_array_], self.get());
    self[global_][virtual_order_dirty_] = true;

    self[destroyed_] = false;
    self[background_] = false;
    self[circular_] = undefined;
    self[left_] = undefined;
    self[top_] = undefined;
    self[right_] = undefined;
    self[bottom_] = undefined;
    self[width_] = undefined;
    self[height_] = undefined;
    self[x_] = undefined;
    self[y_] = undefined;
    self[radius_] = undefined;
    self[start_x_] = undefined;
    self[start_y_] = undefined;
    self[prev_x_] = undefined;
    self[prev_y_] = undefined;
    self[type_] = Call(fn::int64, 0);
    self[reference_] = Call(fn::int64, 0);
    self[verb_click_] = undefined;
    self[verb_left_] = undefined;
    self[verb_right_] = undefined;
    self[verb_up_] = undefined;
    self[verb_down_] = undefined;
    self[threshold_min_] = 50;
    self[threshold_max_] = 100;
    self[release_behavior_] = Call(fn::int64, 0);
    self[active_] = true;
    self[priority_] = 0;
    self[follow_] = false;
    self[record_history_] = false;
    self[first_touch_only_] = false;
    self[momentary_] = false;
    self[touch_device_] = undefined;
    self[pressed_] = false;
    self[held_] = false;
    self[released_] = false;
    self[normalized_x_] = 0;
    self[normalized_y_] = 0;
    self[touch_x_] = undefined;
    self[touch_y_] = undefined;
    self[touch_start_x_] = undefined;
    self[touch_start_y_] = undefined;
    self[history_array_] = undefined;
    self[history_count_] = 0;
    self[capture_frame_] = undefined;
}
