// The camera module's own pieces shared by its source files.
#pragma once

#include "runner/code/Code_Object.h"

class CCamera;

// Keeps a camera's method values reachable for the collector: it sits in the
// global object container while its camera holds a method value, and marks
// the camera's three scripts.
class Camera_GCProxy : public ZBObjectBase {
public:
    explicit Camera_GCProxy(CCamera* owner);
    ~Camera_GCProxy() override;
    bool Mark() override;
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;

    CCamera* camera;  // null once the camera was released
};
