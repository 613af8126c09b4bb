// The physics world of a room: the kit world stepped at its own rate inside
// the frame, positions written back into the instances, collision categories
// from the objects' collision events, the contact stack delivered as
// collision events after the step, and the debug drawing of the kit.
#include <math.h>

#include <algorithm>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/debug/Profiler.h"
#include "runner/physics/Physics_Internal.h"
#include "runner/room/Room.h"
#include "runner/sprite/Draw.h"

bool g_PhysicsReportAsserts = false;

namespace {

// Gravity of a new world, metres per second squared, y down the room.
constexpr float kDefaultGravityY = 10.0f;
// Length of the axis lines the debug drawing gives a body transform, metres.
constexpr float kTransformAxisLength = 0.4f;
// Debug flag bits of game code and the kit flags they stand for.
struct DebugFlagPair {
    uint32_t game;
    uint32_t kit;
};
constexpr DebugFlagPair kDebugFlags[] = {
    {1, b2Draw::e_shapeBit}, {2, b2Draw::e_jointBit}, {4, b2Draw::e_centerOfMassBit},
    {8, b2Draw::e_aabbBit}, {64, b2Draw::e_pairBit},
};

CInstance* InstanceOf(b2Body* body) {
    return body != nullptr ? reinterpret_cast<CInstance*>(body->GetUserData().pointer) : nullptr;
}

CInstance* InstanceOf(b2Fixture* fixture) {
    return fixture != nullptr ? InstanceOf(fixture->GetBody()) : nullptr;
}

bool DestroyedOrPending(const CInstance* inst) {
    return (inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) != 0;
}

// The objects that share a collision event with objectIndex.
std::vector<int32_t> CollisionPartners(int32_t objectIndex) {
    std::vector<int32_t> partners;
    const int32_t count = Object_Count();
    for (int32_t other = 0; other < count; ++other) {
        if (ObjectLists_HasPair(objectIndex, other)) partners.push_back(other);
    }
    return partners;
}

int32_t PairCountOf(int32_t objectIndex) { return int32_t(CollisionPartners(objectIndex).size()); }

}  // namespace

// ---- life ----

CPhysicsWorld::CPhysicsWorld(float scale_, int32_t updateSpeed_)
    : world(b2Vec2(0.0f, kDefaultGravityY)), updateSpeed(updateSpeed_), scale(scale_) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDebugDraw(this);
    contacts.reserve(10);
}

CPhysicsWorld::~CPhysicsWorld() {
    particles.Clear();
    world.SetContactListener(nullptr);
    // The bodies of instances go with the kit world; the instances forget
    // them and the joint records of this world are dropped. This is done
    // whatever room is current: a world torn down with a room that is not the
    // current one would otherwise leave its instances holding objects whose
    // kit bodies no longer exist.
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* inst = InstanceOf(body);
        if (inst == nullptr || inst->physicsObject == nullptr) continue;
        delete inst->physicsObject;
        inst->physicsObject = nullptr;
    }
    PhysicsJoint_ForgetWorld(this);
}

void CPhysicsWorld::SetGravity(float x, float y) {
    world.SetGravity(b2Vec2(x, y));
    if (x == 0 && y == 0) return;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
    }
}

// ---- the step ----

void CPhysicsWorld::Update(int32_t fps, bool anyPath) {
    Profiler_EndMarker section(kProfileInternal, kProfilePhysicsWorldUpdate);
    if (fps <= 0) return;
    if (anyPath && CurrentRoom != nullptr) {
        for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr;) {
            CInstance* next = inst->roomNext;
            // As in the motion step: a destroyed or deactivated instance still
            // on the list neither moves along its path nor reaches its end, so
            // no end-of-path event runs game code on an instance that is gone.
            if (inst->IsLive() && inst->pathState != nullptr) {
                if (inst->AdvancePath()) Event_PerformOnInstance(inst, inst, EVENT_OTHER, 8);
                CPhysicsObject* po = inst->physicsObject;
                if (po != nullptr && po->body->GetType() != b2_dynamicBody) {
                    po->SetPosition(inst->x * po->world->scale, inst->y * po->world->scale);
                }
            }
            inst = next;
        }
    }
    if (paused) return;

    for (b2Body* body = world.GetBodyList(); body != nullptr;) {
        b2Body* next = body->GetNext();
        CInstance* inst = InstanceOf(body);
        if (inst != nullptr && inst->physicsObject != nullptr) {
            if ((inst->instanceFlags & kInstDestroyed) != 0) {
                Physics_FreeInstanceBody(inst);
            } else {
                inst->physicsObject->previousX = body->GetPosition().x;
                inst->physicsObject->previousY = body->GetPosition().y;
            }
        }
        body = next;
    }

    const float dt = updateSpeed > 0 ? 1.0f / float(updateSpeed) : 0.0f;
    for (float e = float(updateSpeed) / float(fps); e > 0; e -= 1.0f) {
        const float step = e > 1 ? dt : e * dt;
        world.Step(step, iterations, iterations);
        particles.Step(&world, step);
    }
    world.ClearForces();

    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* inst = InstanceOf(body);
        CPhysicsObject* po = inst != nullptr ? inst->physicsObject : nullptr;
        if (po == nullptr) continue;
        const float a = body->GetAngle();
        float ox = po->offsetX, oy = po->offsetY;
        if (a != 0) {
            const float c = cosf(a), s = sinf(a);
            const float rx = ox * c - oy * s;
            oy = ox * s + oy * c;
            ox = rx;
        }
        inst->x = body->GetPosition().x / scale + ox;
        inst->y = body->GetPosition().y / scale + oy;
        inst->SetImageAngle(Physics_AngleToImage(a));
        inst->instanceFlags |= kInstBoxDirty;
        inst->MarkMoved();
    }

    // Delivery: the last record first. Game code run by the events may
    // remove fixtures, which clears them in the records still waiting. An
    // exception the game does not catch is handled where its event runs
    // (it ends the game); should one still unwind the delivery, the world is
    // left with no current contact and no records: the records left would
    // otherwise be delivered a step late beside the next step's records of
    // the same touching pairs, giving those pairs their events twice.
    struct DeliveryEnd {
        CPhysicsWorld* w;
        ~DeliveryEnd() {
            w->hasCurrentContact = false;
            w->contacts.clear();
        }
    } end{this};
    while (!contacts.empty()) {
        currentContact = contacts.back();
        contacts.pop_back();
        hasCurrentContact = true;
        CInstance* a = InstanceOf(currentContact.fixtureA);
        CInstance* b = InstanceOf(currentContact.fixtureB);
        if (a != nullptr && b != nullptr && a->physicsObject != nullptr && b->physicsObject != nullptr &&
            !DestroyedOrPending(a) && !DestroyedOrPending(b)) {
            // Both meet: the second event runs even when the first destroyed
            // one of them (its record stays until the room's purge).
            Event_PerformOnInstance(a, b, EVENT_COLLISION, b->objectIndex);
            Event_PerformOnInstance(b, a, EVENT_COLLISION, a->objectIndex);
        }
        hasCurrentContact = false;
    }
}

// ---- collision categories ----

void Physics_ReportNoCategory(int32_t objectIndex) {
    Error_ReportRuntime(
        "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
        "overheads where possible.",
        Object_GetName(objectIndex));
}

int32_t CPhysicsWorld::AssignCollisionCategory(int32_t objectIndex, int32_t* unassigned) {
    const std::vector<int32_t> partners = CollisionPartners(objectIndex);
    if (partners.empty()) return -1;
    int32_t c = objectIndex;
    for (CObject* o = Object_FindByIndex(c); o != nullptr && o->parent != nullptr;) {
        if (PairCountOf(o->parent->index) != int32_t(partners.size())) break;
        o = o->parent;
        c = o->index;
    }
    int32_t chosen = -1;
    for (int32_t j = 0; j < kPhysicsCategorySlots && chosen < 0; ++j) {
        if (slots[j].object == c) chosen = j;
    }
    for (int32_t j = 0; j < kPhysicsCategorySlots && chosen < 0; ++j) {
        if (slots[j].object == -1) {
            slots[j] = {c, 1u << j, 0};
            chosen = j;
        }
    }
    if (chosen < 0) {
        if (unassigned != nullptr) *unassigned = c;
        return -1;
    }
    for (int32_t p : partners) {
        for (CategorySlot& slot : slots) {
            if (slot.object != p) continue;
            slots[chosen].mask |= slot.category;
            slot.mask |= slots[chosen].category;
        }
    }
    return chosen;
}

void CPhysicsWorld::RefreshFilters() {
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* inst = InstanceOf(body);
        CPhysicsObject* po = inst != nullptr ? inst->physicsObject : nullptr;
        if (po == nullptr || po->categorySlot < 0) continue;
        const CategorySlot& slot = slots[po->categorySlot];
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            auto* filter = reinterpret_cast<FixtureFilter*>(f->GetUserData().pointer);
            if (filter == nullptr || (filter->category == slot.category && filter->mask == slot.mask)) continue;
            filter->category = slot.category;
            filter->mask = slot.mask;
            f->Refilter();
        }
    }
}

bool CPhysicsWorld::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const auto* a = reinterpret_cast<const FixtureFilter*>(fixtureA->GetUserData().pointer);
    const auto* b = reinterpret_cast<const FixtureFilter*>(fixtureB->GetUserData().pointer);
    if (a == nullptr || b == nullptr) return false;
    if (a->group == b->group && a->group != 0) return a->group > 0;
    return (a->mask & b->category) != 0 && (a->category & b->mask) != 0;
}

// ---- contacts ----

void CPhysicsWorld::BeginContact(b2Contact* contact) {
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) RecordContact(contact);
}

void CPhysicsWorld::PostSolve(b2Contact* contact, const b2ContactImpulse*) { RecordContact(contact); }

void CPhysicsWorld::RecordContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    for (PhysicsContactRecord& r : contacts) {
        if (!((r.fixtureA == fa && r.fixtureB == fb) || (r.fixtureA == fb && r.fixtureB == fa))) continue;
        if (r.manifoldCount >= kPhysicsMaxManifolds) {
            Console_Printf("WARNING: Too many manifolds in collision\n");
            return;
        }
        r.manifolds[r.manifoldCount] = *contact->GetManifold();
        r.worldManifolds[r.manifoldCount] = wm;
        ++r.manifoldCount;
        return;
    }
    PhysicsContactRecord r;
    r.manifoldCount = 1;
    r.fixtureA = fa;
    r.fixtureB = fb;
    r.manifolds[0] = *contact->GetManifold();
    r.worldManifolds[0] = wm;
    contacts.push_back(r);
}

void CPhysicsWorld::ForgetFixture(const b2Fixture* fixture) {
    auto forget = [fixture](PhysicsContactRecord& r) {
        if (r.fixtureA == fixture) r.fixtureA = nullptr;
        if (r.fixtureB == fixture) r.fixtureB = nullptr;
    };
    for (PhysicsContactRecord& r : contacts) forget(r);
    forget(currentContact);
}

namespace {

// The current contact's manifold that holds point index, and the point in it.
const PhysicsContactRecord* ContactOf(const CPhysicsWorld* w, CInstance* inst) {
    if (!w->hasCurrentContact || inst == nullptr) return nullptr;
    const PhysicsContactRecord& c = w->currentContact;
    if (c.fixtureA == nullptr || c.fixtureB == nullptr) return nullptr;
    if (InstanceOf(c.fixtureA) != inst && InstanceOf(c.fixtureB) != inst) return nullptr;
    return &c;
}

bool FindPoint(const PhysicsContactRecord* c, int32_t index, int32_t* manifold, int32_t* point) {
    if (c == nullptr || index < 0) return false;
    int32_t before = 0;
    for (int32_t m = 0; m < c->manifoldCount; ++m) {
        const int32_t n = c->manifolds[m].pointCount;
        if (index < before + n) {
            *manifold = m;
            *point = index - before;
            return true;
        }
        before += n;
    }
    return false;
}

}  // namespace

int32_t CPhysicsWorld::GetCollisionPointCount(CInstance* inst) const {
    const PhysicsContactRecord* c = ContactOf(this, inst);
    if (c == nullptr) return 0;
    int32_t count = 0;
    for (int32_t m = 0; m < c->manifoldCount; ++m) count += c->manifolds[m].pointCount;
    return count;
}

bool CPhysicsWorld::GetCollisionNormal(CInstance* inst, int32_t index, b2Vec2* out) const {
    const PhysicsContactRecord* c = ContactOf(this, inst);
    int32_t m = 0, k = 0;
    if (!FindPoint(c, index, &m, &k)) return false;
    *out = c->worldManifolds[m].normal;
    if (inst->physicsObject != nullptr && inst->physicsObject->OwnsFixture(c->fixtureB)) *out = -*out;
    return true;
}

bool CPhysicsWorld::GetCollisionPoint(CInstance* inst, int32_t index, b2Vec2* out) const {
    const PhysicsContactRecord* c = ContactOf(this, inst);
    int32_t m = 0, k = 0;
    if (!FindPoint(c, index, &m, &k)) return false;
    *out = (1.0f / scale) * c->worldManifolds[m].points[k];
    return true;
}

// ---- debug drawing ----

void CPhysicsWorld::DrawDebug(uint32_t flags) {
    uint32_t kit = 0;
    for (const DebugFlagPair& p : kDebugFlags) {
        if ((flags & p.game) != 0) kit |= p.kit;
    }
    SetFlags(kit);
    if (kit != 0) world.DebugDraw();
    SetFlags(0);
}

namespace {

// Saves the draw colour, sets the kit's, and puts the saved one back.
struct DrawColourScope {
    explicit DrawColourScope(uint32_t colour) : saved(Draw_GetColour()) { Draw_SetColour(colour); }
    ~DrawColourScope() { Draw_SetColour(saved); }
    uint32_t saved;
};

}  // namespace

uint32_t Physics_ColourWord(const b2Color& colour) {
    auto byte = [](float f) { return uint32_t(int32_t(f * 256.0f)) & 0xFF; };
    return byte(colour.r) | byte(colour.g) << 8 | byte(colour.b) << 16;
}

void Physics_DrawKitLine(b2Vec2 a, b2Vec2 b, float pixelsPerMetre) {
    Draw_Line(a.x * pixelsPerMetre, a.y * pixelsPerMetre, b.x * pixelsPerMetre, b.y * pixelsPerMetre);
}

void CPhysicsWorld::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    DrawColourScope scope(Physics_ColourWord(colour));
    for (int32 i = 0; i < count; ++i) Physics_DrawKitLine(vertices[i], vertices[(i + 1) % count], 1.0f / scale);
}

void CPhysicsWorld::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    DrawColourScope scope(Physics_ColourWord(colour));
    const float k = 1.0f / scale;
    for (int32 i = 1; i + 1 < count; ++i) {
        Draw_Triangle(vertices[0].x * k, vertices[0].y * k, vertices[i].x * k, vertices[i].y * k,
                      vertices[i + 1].x * k, vertices[i + 1].y * k, false);
    }
}

void CPhysicsWorld::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) {
    DrawColourScope scope(Physics_ColourWord(colour));
    const float k = 1.0f / scale;
    Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k, (centre.y + radius) * k,
                 true);
}

void CPhysicsWorld::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour) {
    DrawColourScope scope(Physics_ColourWord(colour));
    const float k = 1.0f / scale;
    Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k, (centre.y + radius) * k,
                 false);
}

void CPhysicsWorld::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
    DrawColourScope scope(Physics_ColourWord(colour));
    Physics_DrawKitLine(p1, p2, 1.0f / scale);
}

void CPhysicsWorld::DrawTransform(const b2Transform& xf) {
    const float k = 1.0f / scale;
    {
        DrawColourScope red(Physics_ColourWord(b2Color(1, 0, 0)));
        Physics_DrawKitLine(xf.p, xf.p + kTransformAxisLength * xf.q.GetXAxis(), k);
    }
    DrawColourScope blue(Physics_ColourWord(b2Color(0, 0, 1)));
    Physics_DrawKitLine(xf.p, xf.p + kTransformAxisLength * xf.q.GetYAxis(), k);
}

void CPhysicsWorld::DrawPoint(const b2Vec2&, float, const b2Color&) {}

// ---- the public face ----

CPhysicsWorld* PhysicsWorld_Create(float scale, int32_t updateSpeed) { return new CPhysicsWorld(scale, updateSpeed); }

CPhysicsWorld* PhysicsWorld_Clone(const CPhysicsWorld* source) {
    if (source == nullptr) return nullptr;
    auto* w = new CPhysicsWorld(source->scale, source->updateSpeed);
    w->iterations = source->iterations;
    w->world.SetGravity(source->world.GetGravity());
    return w;
}

void PhysicsWorld_Delete(CPhysicsWorld* world) { delete world; }

void PhysicsWorld_SetGravity(CPhysicsWorld* world, float x, float y) {
    if (world != nullptr) world->SetGravity(x, y);
}

void PhysicsWorld_Update(CPhysicsWorld* world, int32_t fps, bool anyPath) {
    if (world != nullptr) world->Update(fps, anyPath);
}

CPhysicsWorld* Physics_CurrentWorld() { return CurrentRoom != nullptr ? CurrentRoom->physicsWorld : nullptr; }

bool Physics_CurrentRoomHasWorld() { return Physics_CurrentWorld() != nullptr; }

float Physics_AngleToImage(float radians) { return -radians * 180.0f / b2_pi; }
