// __input_class_gamepad_motion: the motion sensors of a gamepad. The record
// reads the accelerometer and gyroscope at most once per library frame and
// hands out the readings in the library's axes and units (acceleration in g,
// at rest (0, -1, 0)). The only sensor source is Steam Input, which is not
// part of this program: no gamepad gets a motion record unless it is used.
#include "game/names/Names.h"

namespace {

// Steam Input's raw counts: 16384 per g, 2949.12 per unit of rotation; pads
// of the types below report rotation at twice the rate.
constexpr double kAccelerationCounts = 16384;
constexpr double kGyroCounts = 2949.12;

}  // namespace

// __clear(): the rest values.
KWL_METHOD(input_gamepad_motion_clear, "__clear", 2, "__input_class_gamepad_motion", 0) {
    self[accel_x_] = 0;
    self[accel_y_] = -1;
    self[accel_z_] = 0;
    self[gyro_x_] = 0;
    self[gyro_y_] = 0;
    self[gyro_z_] = 0;
}

// __get_data(): the readings, in the one struct every motion record shares.
KWL_METHOD(input_gamepad_motion_get_data, "__get_data", 3, "__input_class_gamepad_motion", 0) {
    Val data = Static(motion_data_);
    data[acceleration_x] = self[accel_x_];
    data[acceleration_y] = self[accel_y_];
    data[acceleration_z] = self[accel_z_];
    data[angular_velocity_x] = self[gyro_x_];
    data[angular_velocity_y] = self[gyro_y_];
    data[angular_velocity_z] = self[gyro_z_];
    Return(data);
}

// __tick(): reads the sensors once per frame; the rest values while input is
// blocked or the pad has no Steam Input handle; undefined when Steam Input
// gives no reading.
KWL_METHOD(input_gamepad_motion_tick, "__tick", 1, "__input_class_gamepad_motion", 0) {
    Val state = Static(global_);
    bool blocked = IsTrue(state[cleared_]) || Not(state[game_input_allowed_]);
    if (!blocked && Le(state[frame_], self[motion_frame_])) {
        Return(Of(self).Call(get_data_));
        return;
    }
    Of(self).Call(clear_);
    if (blocked) {
        Return(Of(self).Call(get_data_));
        return;
    }
    self[motion_frame_] = state[frame_];
    Val gamepad = state[gamepads_][self[index_]];
    Val handle = gamepad[steam_handle_];
    if (Not(Call(fn::is_numeric, handle))) {
        Return(Of(self).Call(get_data_));
        return;
    }
    Val reading = Call(fn::extension_stubfunc_real, handle);  // SteamInputMotionData
    if (Not(Call(fn::is_struct, reading))) {
        Return(undefined);
        return;
    }
    self[accel_x_] = reading[pos_accel_x] / kAccelerationCounts;
    self[accel_y_] = -(reading[pos_accel_y] / kAccelerationCounts);
    self[accel_z_] = -(reading[pos_accel_z] / kAccelerationCounts);
    Val type = gamepad[simple_type];
    Val divisor = kGyroCounts;
    if (Eq(type, "switch"_s) || Eq(type, "xbox 360"_s) || Eq(type, "ps4"_s)) divisor = kGyroCounts * 2;
    self[gyro_x_] = reading[rot_vel_x] / divisor;
    self[gyro_y_] = -(reading[rot_vel_z] / divisor);
    self[gyro_z_] = -(reading[rot_vel_y] / divisor);
    Return(Of(self).Call(get_data_));
}

// function __input_class_gamepad_motion(index) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_gamepad_motion, 1) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(motion_data_) = Struct();
        Static(tick_) = Unbound(input_gamepad_motion_tick);
        Static(clear_) = Unbound(input_gamepad_motion_clear);
        Static(get_data_) = Unbound(input_gamepad_motion_get_data);
    }
    self[motion_frame_] = -self[infinity];
    self[index_] = arg(0);
    Of(self).Call(clear_);
}
