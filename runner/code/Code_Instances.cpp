#include "runner/code/Code_Instances.h"

InstanceDirectory g_Instances = {};
