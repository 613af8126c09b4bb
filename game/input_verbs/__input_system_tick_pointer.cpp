// __input_system_tick, continued: the pointer in its three coordinate spaces
// (0 room, 1 GUI, 2 device pixels from the window's corner), its motion of
// this frame, mouse capture, and taps.
//
// Captured (relative) mouse: motion is the pointer's offset from the window
// centre, scaled by the capture sensitivity, after which the system pointer
// is put back at the centre; for 10 frames after capture (re)starts only
// the re-centring happens. Free mouse: motion is the change of position.
// While an overlay has focus, or the window has none, positions stay and
// motion is 0.
#include "game/input_verbs/__input_system_tick.h"

// Clears the frame's motion, renews mouse capture where needed, lets either CapturedMotion or
// FreeMotion fill in the three spaces, then publishes the moved flag and the tap state. Both
// helpers write the same position and motion arrays and set the shared moved member, which is why
// it is reset first and stored only after they return. They also share the counter s, so neither
// may be called from inside a loop over it.
void InputSystemTick::Pointer() {
    moved = false;
    for (s = 0; Lt(s, 3); s += 1) {
        state[pointer_dx_][s] = 0;
        state[pointer_dy_][s] = 0;
    }
    if (IsTrue(state[mouse_capture_]) && IsTrue(state[game_input_allowed_])) {
        if (IsTrue(Call(input_window_changed_))) {
            // While this flag is set, the test below picks FreeMotion even though capture is still
            // wanted.
            state[mouse_capture_blocked_] = true;
            Call(input_mouse_capture_set, true, state[mouse_capture_sensitivity_]);
        } else if (IsTrue(state[mouse_capture_blocked_]) && IsTrue(Call(fn::device_mouse_check_button_pressed, 0, 1))) {
            Call(input_mouse_capture_set, true, state[mouse_capture_sensitivity_]);
        }
    }
    if (Not(state[overlay_focus_])) {
        if (IsTrue(state[mouse_capture_]) && Not(state[mouse_capture_blocked_])) {
            // CapturedMotion ends by moving the system pointer, so without focus it must not run,
            // or it would pull the pointer away from other windows.
            if (IsTrue(state[window_focus_])) CapturedMotion();
        } else if (IsTrue(state[window_focus_])) {
            FreeMotion();
        }
    }
    state[pointer_moved_] = moved;
    state[tap_click_] = false;
    if (IsTrue(Call(fn::device_mouse_check_button_pressed, 0, 1))) state[tap_presses_] += 1;
    if (IsTrue(Call(fn::device_mouse_check_button_released, 0, 1))) state[tap_releases_] += 1;
    // The counts carry over between frames until releases catch up. A press gives 1 and 0 and
    // waits; its release makes them equal, which resets both without a click. A release with no
    // counted press gives 0 and 1, which sets the click for this frame.
    if (Ge(state[tap_releases_], state[tap_presses_])) {
        state[tap_click_] = Gt(state[tap_releases_], state[tap_presses_]);
        state[tap_presses_] = 0;
        state[tap_releases_] = 0;
    }
}

void InputSystemTick::CapturedMotion() {
    Val w = Call(fn::window_get_width);
    Val h = Call(fn::window_get_height);
    Val mx = Call(fn::display_mouse_get_x) - Call(fn::window_get_x);
    Val my = Call(fn::display_mouse_get_y) - Call(fn::window_get_y);
    Val cx;
    Val cy;
    Val px;
    Val py;
    Val dx;
    Val dy;
    Val camera;
    // Offsets under one pixel count as rest: in a window 801 wide the centre is 400.5, and a
    // pointer at 400 would otherwise drift by half a pixel every frame. This window-pixel test
    // decides for all three spaces.
    if (Gt(state[frame_] - state[mouse_capture_frame_], 10) &&
        (Ge(Abs(mx - w / 2), 1) || Ge(Abs(my - h / 2), 1))) {
        for (s = 0; Lt(s, 3); s += 1) {
            if (Eq(s, 0)) {
                // The room-space centre is that of the first view's camera when it is shown,
                // otherwise the room's own: a view at x 100 and 320 wide gives 260.
                if (IsTrue(self[view_enabled]) && IsTrue(self[view_visible][0])) {
                    camera = self[view_camera][0];
                    cx = Call(fn::camera_get_view_x, camera) + Call(fn::camera_get_view_width, camera) / 2;
                    cy = Call(fn::camera_get_view_y, camera) + Call(fn::camera_get_view_height, camera) / 2;
                } else {
                    cx = self[room_width] / 2;
                    cy = self[room_height] / 2;
                }
                px = Call(fn::device_mouse_x, state[pointer_index_]);
                py = Call(fn::device_mouse_y, state[pointer_index_]);
            } else if (Eq(s, 1)) {
                cx = Call(fn::display_get_gui_width) / 2;
                cy = Call(fn::display_get_gui_height) / 2;
                px = Call(fn::device_mouse_x_to_gui, state[pointer_index_]);
                py = Call(fn::device_mouse_y_to_gui, state[pointer_index_]);
            } else {
                cx = w / 2;
                cy = h / 2;
                px = mx;
                py = my;
            }
            dx = (px - cx) * state[mouse_capture_sensitivity_];
            dy = (py - cy) * state[mouse_capture_sensitivity_];
            // Compares squared lengths, so the scaled motion must exceed 2 pixels: 2 and 0 give 4
            // and do not count, 2 and 1 give 5 and do.
            if (Eq(s, 2) && Gt(dx * dx + dy * dy, 4)) moved = true;
            state[pointer_dx_][s] = dx;
            state[pointer_dy_][s] = dy;
            // The position adds up the offsets and is not clamped here, so it can leave the
            // window.
            state[pointer_x_][s] += dx;
            state[pointer_y_][s] += dy;
        }
    }
    // Runs after the offsets are read, and also in frames that skip them, so that the next offset
    // is measured from the centre.
    Call(fn::window_mouse_set, w / 2, h / 2);
}

void InputSystemTick::FreeMotion() {
    Val ox;
    Val oy;
    Val nx;
    Val ny;
    for (s = 0; Lt(s, 3); s += 1) {
        // Read the old position before it is overwritten below; the motion is the difference.
        ox = state[pointer_x_][s];
        oy = state[pointer_y_][s];
        if (Eq(s, 0)) {
            nx = Call(fn::device_mouse_x, state[pointer_index_]);
            ny = Call(fn::device_mouse_y, state[pointer_index_]);
        } else if (Eq(s, 1)) {
            nx = Call(fn::device_mouse_x_to_gui, state[pointer_index_]);
            ny = Call(fn::device_mouse_y_to_gui, state[pointer_index_]);
        } else {
            nx = Call(fn::display_mouse_get_x) - Call(fn::window_get_x);
            ny = Call(fn::display_mouse_get_y) - Call(fn::window_get_y);
            if (Gt(Call(fn::point_distance, ox, oy, nx, ny), 2)) moved = true;
        }
        // After frames in which this was skipped, the stored position is still the older one, so
        // the whole distance arrives as one frame's motion.
        state[pointer_dx_][s] = nx - ox;
        state[pointer_dy_][s] = ny - oy;
        state[pointer_x_][s] = nx;
        state[pointer_y_][s] = ny;
    }
}
