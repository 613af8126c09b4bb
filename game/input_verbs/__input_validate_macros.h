// __input_validate_macros: checks each setting of the input library against
// its rule and reports every one that breaks it. Each rule kind is a part of
// the routine's frame.
#pragma once

#include "game/names/Names.h"

struct InputValidateMacros : kwl::Frame {
    void Run();

    // A setting's name and value; a failing check reports its message.
    void Flag(const In& name, const In& value);
    void NumberFrom(const In& name, const In& value, double bound);
    void Count(const In& name, const In& value);
    void Number(const In& name, const In& value);
    void Positive(const In& name, const In& value);
    void Strength(const In& name, const In& value);
    void OptionalName(const In& name, const In& value);
    void OptionalProfile(const In& name, const In& value);
    // The paired thresholds: the minimum must be at least 0 and below the
    // maximum; the axis and trigger maximums no more than 1.
    void VirtualThresholds(const In& minimum, const In& maximum);
    void AxisThresholds(const In& minimum, const In& maximum);
    void TriggerThresholds(const In& minimum, const In& maximum);
};
