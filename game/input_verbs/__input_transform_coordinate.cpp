// __input_transform_coordinate: a point converted from one of the library's
// coordinate spaces to another: 0 room (seen through a camera), 1 GUI layer,
// 2 device (window client pixels). Every conversion passes through
// normalised coordinates, (0, 0) at the top-left and (1, 1) at the
// bottom-right of the visible picture: the camera's view rectangle turned by
// its angle, the whole GUI layer, the rectangle the application surface is
// drawn in. GUI and device space meet only there: the window's own size
// never enters the formulas.
//
// One result struct serves every call and every caller, and the next call
// overwrites it: read x and y at once. The surface's draw rectangle is
// cached: read again at once when the application surface changes size, and
// once more a while after the window was resized.
#include "game/names/Names.h"

namespace {

// After a resize the window takes a moment to settle before its draw
// rectangle is worth reading again (ms of current_time).
constexpr double kRecacheDelay = 200;

struct TransformCoordinate : kwl::Frame {
    Val px, py;        // the point
    Val space_in, space_out;
    Val camera;
    Val left, top, width, height, angle;  // the room side's view
    Val u, v;          // the point normalised

    void Run();
    void Statics();
    void RoomSide();
    void DeviceSide();
    bool Normalise();  // false after an unhandled input space
    void Map();
};

void TransformCoordinate::Run() {
    Statics();
    px = arg(0);
    py = arg(1);
    space_in = arg(2);
    space_out = arg(3);
    camera = arg(4);
    if (Ne(space_in, space_out)) {
        if (Eq(space_in, 0) || Eq(space_out, 0)) RoomSide();
        if (Eq(space_in, 2) || Eq(space_out, 2)) DeviceSide();
        if (Normalise()) Map();
    }
    Val result = global[g::input_transform_result_];
    result[names::x] = px;
    result[names::y] = py;
    Return(result);
}

// The routine's statics, made by its first call and kept for the run.
void TransformCoordinate::Statics() {
    if (Has(g::input_transform_result_)) return;
    Val result = Struct();
    result[names::x] = 0;
    result[names::y] = 0;
    global[g::input_transform_result_] = result;
    global[g::input_transform_window_w_] = undefined;
    global[g::input_transform_window_h_] = undefined;
    global[g::input_transform_surface_w_] = undefined;
    global[g::input_transform_surface_h_] = undefined;
    global[g::input_transform_draw_l_] = undefined;
    global[g::input_transform_draw_t_] = undefined;
    global[g::input_transform_draw_w_] = undefined;
    global[g::input_transform_draw_h_] = undefined;
    global[g::input_transform_recache_time_] = -self[infinity];
}

// The view rectangle: the camera given, else view 0's when it shows, else
// the whole room.
void TransformCoordinate::RoomSide() {
    if (IsUndefined(camera) && IsTrue(self[view_enabled]) && IsTrue(self[view_visible][0])) {
        camera = self[view_camera][0];
    }
    if (!IsUndefined(camera)) {
        left = Call(fn::camera_get_view_x, camera);
        top = Call(fn::camera_get_view_y, camera);
        width = Call(fn::camera_get_view_width, camera);
        height = Call(fn::camera_get_view_height, camera);
        angle = Call(fn::camera_get_view_angle, camera);
    } else {
        left = 0;
        top = 0;
        width = self[room_width];
        height = self[room_height];
        angle = 0;
    }
}

// The draw rectangle, read again when the surface changed size, and once
// more a while after a resize of the window.
void TransformCoordinate::DeviceSide() {
    Val surface = self[application_surface];
    if (Ne(global[g::input_transform_surface_w_], Call(fn::surface_get_width, surface)) ||
        Ne(global[g::input_transform_surface_h_], Call(fn::surface_get_height, surface))) {
        global[g::input_transform_surface_w_] = Call(fn::surface_get_width, surface);
        global[g::input_transform_surface_h_] = Call(fn::surface_get_height, surface);
        global[g::input_transform_recache_time_] = -self[infinity];
    }
    if (Gt(self[current_time], global[g::input_transform_recache_time_])) {
        global[g::input_transform_recache_time_] = self[infinity];
        Val p = Call(fn::application_get_position);
        global[g::input_transform_draw_l_] = p[0];
        global[g::input_transform_draw_t_] = p[1];
        global[g::input_transform_draw_w_] = p[2] - global[g::input_transform_draw_l_];
        global[g::input_transform_draw_h_] = p[3] - global[g::input_transform_draw_t_];
    }
    if (Ne(global[g::input_transform_window_w_], Call(fn::window_get_width)) ||
        Ne(global[g::input_transform_window_h_], Call(fn::window_get_height))) {
        global[g::input_transform_window_w_] = Call(fn::window_get_width);
        global[g::input_transform_window_h_] = Call(fn::window_get_height);
        global[g::input_transform_recache_time_] = self[current_time] + kRecacheDelay;
    }
}

bool TransformCoordinate::Normalise() {
    if (Eq(space_in, 0)) {
        if (Ne(angle, 0)) {
            // Turned back by the camera's angle about the view's centre.
            Val cx = left + width / 2;
            Val cy = top + height / 2;
            Val s = Call(fn::dsin, -angle);
            Val c = Call(fn::dcos, -angle);
            Val dx = px - cx;
            Val dy = py - cy;
            u = (dx * c - dy * s + width / 2) / width;
            v = (dx * s + dy * c + height / 2) / height;
        } else {
            u = (px - left) / width;
            v = (py - top) / height;
        }
    } else if (Eq(space_in, 1)) {
        u = px / Call(fn::display_get_gui_width);
        v = py / Call(fn::display_get_gui_height);
    } else if (Eq(space_in, 2)) {
        u = (px - global[g::input_transform_draw_l_]) / global[g::input_transform_draw_w_];
        v = (py - global[g::input_transform_draw_t_]) / global[g::input_transform_draw_h_];
    } else {
        Call(input_error_, "Unhandled input coordinate system ("_s, space_in, ")"_s);
        return false;
    }
    return true;
}

void TransformCoordinate::Map() {
    if (Eq(space_out, 0)) {
        if (Ne(angle, 0)) {
            Val cx = left + width / 2;
            Val cy = top + height / 2;
            Val s = Call(fn::dsin, angle);
            Val c = Call(fn::dcos, angle);
            Val dx = u * width - width / 2;
            Val dy = v * height - height / 2;
            px = dx * c - dy * s + cx;
            py = dx * s + dy * c + cy;
        } else {
            px = width * u + left;
            py = height * v + top;
        }
    } else if (Eq(space_out, 1)) {
        px = u * Call(fn::display_get_gui_width);
        py = v * Call(fn::display_get_gui_height);
    } else if (Eq(space_out, 2)) {
        px = global[g::input_transform_draw_w_] * u + global[g::input_transform_draw_l_];
        py = global[g::input_transform_draw_h_] * v + global[g::input_transform_draw_t_];
    } else {
        Call(input_error_, "Unhandled output coordinate system ("_s, space_out, ")"_s);
        px = u;
        py = v;
    }
}

}  // namespace

// function __input_transform_coordinate(x, y, input_space, output_space, camera = undefined)
KWL_ROUTINE_FRAME(kwl_Script___input_transform_coordinate, TransformCoordinate, 5);
