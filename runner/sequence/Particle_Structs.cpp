// The particle records and their tables: types, systems and the emitters of
// each system; creation with their defaults, reset and destruction, the
// placement of systems on room layers, deferred depth changes and what room
// changes do to systems.
//
// Invariants:
// - A slot of the type or system table is either null (free) or holds a live
//   record; ids are slot indices and the lowest free slot is taken first.
// - Emitter records are freed only with their system (reset or destroy); a
//   slot that neither exists nor drains is reused by the next emitter.
// - The live emitter counter counts emitters that exist.
#include <math.h>
#include <string.h>

#include <optional>
#include <string>
#include <vector>

#include "runner/room/Function_Layer.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Particle_Internal.h"

namespace {

// Both tables own their records through raw pointers, so whatever empties a slot deletes the
// record first. A null left in the middle keeps the ids after it valid; the tables shrink only
// when all their records go.
std::vector<ParticleType*> g_types;
std::vector<ParticleSystem*> g_systems;
// Raised by ParticleEmitter_Create and lowered once per emitter, in ParticleEmitter_Destroy or in
// ParticleEmitter_FreeAll. The exists flag decides which, so a destroyed emitter is not counted
// down again when its record is freed.
int32_t g_liveEmitters = 0;
// Systems whose depth changed since the last check, in the order of change.
std::vector<int32_t> g_pendingDepths;
// Per system id: the name of the room layer a persistent system stood on,
// kept from room end to the next room start.
std::vector<std::optional<std::string>> g_savedLayerNames;

// A table holding A, null, B gives slot 1, while one holding A, B grows and gives slot 2. An id
// can therefore name a new record after its old one was destroyed.
template <typename T>
int32_t TakeSlot(std::vector<T*>& table, T* record) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == nullptr) {
            table[i] = record;
            return int32_t(i);
        }
    }
    table.push_back(record);
    return int32_t(table.size() - 1);
}

// Leaves element, roomBound, unplaced and the emitter list alone, so a reset system still knows
// its place and whether it outlives the room.
void ResetSystemFields(ParticleSystem* s) {
    s->resource = -1;
    s->oldToNew = true;
    s->depth = 0;
    s->x = s->y = 0;
    s->autoUpdate = true;
    s->autoDraw = true;
    s->colour = 0xFFFFFF;
    s->alpha = 1;
    s->angle = 0;
    s->globalSpace = false;
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so this writes the identity.
    for (int i = 0; i < 16; ++i) s->matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Serves new, reused and cleared emitters alike. It does not touch particles or count, so an
// emitter cleared while it exists keeps the particles it already has.
void ClearEmitterFields(ParticleEmitter* e) {
    e->exists = true;
    e->draining = false;
    e->name = nullptr;
    e->enabled = true;
    e->mode = -1;
    e->number = 0;
    e->relative = false;
    e->delayMin = e->delayMax = e->delayRemaining = 0;
    e->delayUnit = 1;
    e->intervalMin = e->intervalMax = e->intervalRemaining = 0;
    e->intervalUnit = 1;
    e->xMin = e->xMax = e->yMin = e->yMax = 0;
    e->distribution = 0;
    e->shape = 0;
    e->type = 0;
}

// Takes the system's element out of the current room (its dynamic layer with
// it when that becomes empty); the system keeps no element.
void RemoveElement(ParticleSystem* s) {
    // Without a current room there is nothing to take the element from, and only its id is
    // forgotten.
    if (s->element != -1 && CurrentRoom != nullptr) CurrentRoom->RemoveLayerElementById(s->element, true, false);
    s->element = -1;
}

// Links system and element both ways.
void Attach(int32_t id, ParticleSystem* s, CLayerElement* e) {
    s->element = e != nullptr ? e->id : -1;
    if (e != nullptr) e->particle.systemInstance = id;
}

// A new element for the system on a dynamic layer of the current room at
// depth; none without a room.
void PlaceAtDepth(int32_t id, ParticleSystem* s, int32_t depth) {
    // A system left without an element here is placed by the next Particles_RoomStart, unless it
    // is marked unplaced.
    if (CurrentRoom == nullptr) {
        s->element = -1;
        return;
    }
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_PARTICLE);
    CurrentRoom->AddLayerElementAtDepth(depth, e, true, true);
    Attach(id, s, e);
}

// The conversion drops the fraction towards zero: 10.9 becomes 10 and -10.9 becomes -10. The
// system's own depth field keeps the fraction.
int32_t DepthAsInt(float depth) { return int32_t(depth); }

}  // namespace

// ---- types ----

int32_t ParticleType_Create() {
    auto* t = new ParticleType();
    // ParticleType_Reset carries four values over from the record it resets, so a new record must
    // be zeroed first for them to start as 0 and false.
    memset(t, 0, sizeof *t);
    const int32_t id = TakeSlot(g_types, t);
    ParticleType_Reset(id);
    return id;
}

void ParticleType_Reset(int32_t id) {
    ParticleType* t = ParticleType_Get(id);
    if (t == nullptr) return;
    // The last three colour parameters and the additive flag are kept.
    const int32_t kept[3] = {t->colour[3], t->colour[4], t->colour[5]};
    // ParticleType_Defaults wipes the whole record, so the flag has to be saved here and put back
    // afterwards, like the colours.
    const bool additive = t->additive;
    ParticleType_Defaults(t);
    t->colour[3] = kept[0];
    t->colour[4] = kept[1];
    t->colour[5] = kept[2];
    t->additive = additive;
}

void ParticleType_Defaults(ParticleType* t) {
    // Fields not set below end up zero. Wiping bytes requires the record to stay plain data; a
    // string or vector member would be corrupted by it.
    memset(t, 0, sizeof *t);
    t->sprite = -1;
    t->animate = true;
    t->sizeXMin = t->sizeXMax = t->sizeYMin = t->sizeYMax = 1;
    t->xScale = t->yScale = 1;
    t->lifeMin = t->lifeMax = 100;
    t->gravDir = 270;
    t->colour[0] = t->colour[1] = t->colour[2] = 0xFFFFFF;
    t->alpha1 = t->alpha2 = t->alpha3 = 1;
}

void ParticleType_Destroy(int32_t id) {
    if (!ParticleType_Exists(id)) return;
    delete g_types[size_t(id)];
    // The slot is emptied before the effects are told, so ParticleType_Exists(id) is already false
    // while ParticleEffects_TypeDestroyed runs.
    g_types[size_t(id)] = nullptr;
    ParticleEffects_TypeDestroyed(id);
}

bool ParticleType_Exists(int32_t id) { return id >= 0 && size_t(id) < g_types.size() && g_types[size_t(id)] != nullptr; }

ParticleType* ParticleType_Get(int32_t id) { return ParticleType_Exists(id) ? g_types[size_t(id)] : nullptr; }

// The cleared table numbers from 0 again, so an id kept from before can later name a different
// type.
void ParticleType_DestroyAll() {
    for (ParticleType* t : g_types) delete t;
    g_types.clear();
    g_types.shrink_to_fit();
    ParticleEffects_TypesGone();
}

int32_t ParticleType_TableSize() { return int32_t(g_types.size()); }

// The array can contain null slots, and the pointer holds only until the table grows or is
// cleared.
ParticleType* const* ParticleType_Table() { return g_types.data(); }

// ---- systems ----

int32_t ParticleSystem_Create(int32_t layerId, bool persistent) {
    CRoom* current = CurrentRoom;
    // The element is made before its place is known, so each path that fails to place it has to
    // release it. A bad layer id returns -1 before a system slot is taken. Having no current room
    // is no failure in itself: the system is then made without an element.
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_PARTICLE);
    if (layerId == -1) {
        if (current != nullptr) {
            current->AddLayerElementAtDepth(0, e, true, true);
        } else {
            Layer_ReleaseElement(e);
            e = nullptr;
        }
    } else {
        CRoom* target = Layer_GetTargetRoom();
        CLayer* layer = target != nullptr ? target->GetLayer(layerId) : nullptr;
        if (layer == nullptr) {
            Layer_ReleaseElement(e);
            return -1;
        }
        if (target != current) {
            // A room that is not running cannot hold the system: it goes to
            // the current room instead.
            if (current != nullptr) {
                current->AddLayerElementAtDepth(0, e, true, true);
            } else {
                Layer_ReleaseElement(e);
                e = nullptr;
            }
        } else if (current->AddLayerElement(layer, e, true) < 0) {
            Layer_ReleaseElement(e);
            return -1;
        }
    }
    return ParticleSystem_CreateWithElement(layerId, persistent, e);
}

int32_t ParticleSystem_CreateWithElement(int32_t layerId, bool persistent, CLayerElement* element) {
    auto* s = new ParticleSystem();
    const int32_t id = TakeSlot(g_systems, s);
    ResetSystemFields(s);
    Attach(id, s, element);
    // Particles_RoomEnd destroys room-bound systems and carries the others over to the next room.
    s->roomBound = !persistent;
    // The depth comes from the layer the element landed on, not from the one asked for: a system
    // placed on a layer at depth 300 starts at 300, and one diverted to the current room takes the
    // depth it got there.
    if (layerId != -1 && element != nullptr && element->layer != nullptr) s->depth = float(element->layer->depth);
    return id;
}

// Empties the system and restores its defaults under the same id. ParticleSystem_Destroy passes
// rehome as false, since it removes the element right afterwards.
void ParticleSystem_Reset(int32_t id, bool rehome) {
    ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr) return;
    Particles_Clear(id);
    ParticleEmitter_FreeAll(id);
    ResetSystemFields(s);
    if (!rehome || CurrentRoom == nullptr || s->unplaced) return;
    CLayer* layer = nullptr;
    CLayerElement* e = s->element != -1 ? CurrentRoom->GetLayerElement(s->element, &layer) : nullptr;
    // ResetSystemFields has set the depth to 0, and the element must match it. One already on a
    // layer at depth 0 stays there; one at depth 50 is removed and replaced by a new element at 0.
    if (e != nullptr && layer != nullptr && layer->depth == 0) return;
    RemoveElement(s);
    PlaceAtDepth(id, s, 0);
}

void ParticleSystem_Destroy(int32_t id) {
    ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr) return;
    // The reset frees the emitter records and takes the existing ones off the live counter. It
    // finds the system by id, so it must run while the slot still holds the record.
    ParticleSystem_Reset(id, false);
    RemoveElement(s);
    delete s;
    g_systems[size_t(id)] = nullptr;
}

void ParticleSystem_DestroyAll() {
    // Going through ParticleSystem_Destroy takes each element out of the room and keeps the
    // emitter counter right. The pending depths and saved names are dropped below because they are
    // keyed by ids that start at 0 again.
    for (size_t i = 0; i < g_systems.size(); ++i) ParticleSystem_Destroy(int32_t(i));
    g_systems.clear();
    g_systems.shrink_to_fit();
    g_pendingDepths.clear();
    g_savedLayerNames.clear();
}

bool ParticleSystem_Exists(int32_t id) {
    return id >= 0 && size_t(id) < g_systems.size() && g_systems[size_t(id)] != nullptr;
}

ParticleSystem* ParticleSystem_Get(int32_t id) { return ParticleSystem_Exists(id) ? g_systems[size_t(id)] : nullptr; }

int32_t ParticleSystem_TableSize() { return int32_t(g_systems.size()); }

ParticleSystem* const* ParticleSystem_Table() { return g_systems.data(); }

void ParticleSystem_SetDepth(int32_t id, float depth) {
    ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr) return;
    s->depth = depth;
    // Setting depth 100 and then 50 before the next check leaves one entry, and the system is
    // placed once, at 50. The id keeps the position of its first change.
    for (int32_t pending : g_pendingDepths) {
        if (pending == id) return;
    }
    g_pendingDepths.push_back(id);
}

// The system gets a new element on a dynamic layer, even when it stood on a named one before. An
// id whose system was destroyed after it was queued is skipped.
void ParticleSystem_ApplyDepth(int32_t id) {
    ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr) return;
    RemoveElement(s);
    PlaceAtDepth(id, s, DepthAsInt(s->depth));
}

void Particles_ApplyPendingDepths() {
    if (g_pendingDepths.empty()) return;
    std::vector<int32_t> pending;
    // Swapping empties the queue before the work starts, so an id queued meanwhile waits for the
    // next call and the loop never walks a list that is growing.
    pending.swap(g_pendingDepths);
    for (int32_t id : pending) ParticleSystem_ApplyDepth(id);
}

void ParticleSystem_SetLayer(int32_t id, int32_t layerId) {
    ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr) return;
    // Removal can take an emptied dynamic layer with it, so the layer is looked up only
    // afterwards; a pointer fetched earlier could refer to a layer that is gone.
    RemoveElement(s);
    CRoom* target = Layer_GetTargetRoom();
    CLayer* layer = target != nullptr ? target->GetLayer(layerId) : nullptr;
    if (layer != nullptr && target == CurrentRoom) {
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_PARTICLE);
        if (CurrentRoom->AddLayerElement(layer, e, true) >= 0) {
            Attach(id, s, e);
            s->depth = float(layer->depth);
            return;
        }
        Layer_ReleaseElement(e);
    }
    // Reached when the layer is not found, belongs to a room other than the current one, or
    // refuses the element. The depth field was not changed, so the system returns to its own
    // depth.
    PlaceAtDepth(id, s, DepthAsInt(s->depth));
}

// The layer is found through the element on each call rather than stored, so it follows any move.
// A system with no element in the current room gives -1.
int32_t ParticleSystem_GetLayer(int32_t id) {
    ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr || s->element == -1 || CurrentRoom == nullptr) return -1;
    CLayer* layer = nullptr;
    if (CurrentRoom->GetLayerElement(s->element, &layer) == nullptr || layer == nullptr) return -1;
    return layer->id;
}

void ParticleSystem_SetMatrix(int32_t id, const float* matrix) {
    ParticleSystem* s = ParticleSystem_Get(id);
    // Copies the whole matrix, so the caller's array must hold 16 floats and need not outlive the
    // call.
    if (s != nullptr) memcpy(s->matrix, matrix, sizeof s->matrix);
}

// ---- emitters ----

int32_t ParticleEmitter_Create(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return -1;
    int32_t index = -1;
    for (size_t i = 0; i < s->emitters.size(); ++i) {
        // With slots that are existing, draining and free, the new emitter gets index 2. Taking
        // the draining one would mix its remaining particles with the new emitter's.
        if (!s->emitters[i]->exists && !s->emitters[i]->draining) {
            index = int32_t(i);
            break;
        }
    }
    if (index == -1) {
        s->emitters.push_back(new ParticleEmitter());
        index = int32_t(s->emitters.size() - 1);
    }
    ClearEmitterFields(s->emitters[size_t(index)]);
    ++g_liveEmitters;
    return index;
}

// Also returns destroyed emitters whose record is still in the list; code that needs a live one
// goes through ParticleEmitter_GetExisting.
ParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t index) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || index < 0 || size_t(index) >= s->emitters.size()) return nullptr;
    return s->emitters[size_t(index)];
}

bool ParticleEmitter_Exists(int32_t system, int32_t index) {
    const ParticleEmitter* e = ParticleEmitter_Get(system, index);
    return e != nullptr && e->exists;
}

// The emitter when it exists, else null.
ParticleEmitter* ParticleEmitter_GetExisting(int32_t system, int32_t index) {
    ParticleEmitter* e = ParticleEmitter_Get(system, index);
    return e != nullptr && e->exists ? e : nullptr;
}

void ParticleEmitter_Clear(int32_t system, int32_t index) {
    if (ParticleEmitter* e = ParticleEmitter_GetExisting(system, index)) ClearEmitterFields(e);
}

void ParticleEmitter_Destroy(int32_t system, int32_t index) {
    ParticleEmitter* e = ParticleEmitter_GetExisting(system, index);
    if (e == nullptr) return;
    e->exists = false;
    // Only flags change: the record, its index and its particles stay. A second call finds exists
    // false and returns early, which keeps the counter right.
    e->draining = true;
    --g_liveEmitters;
}

void ParticleEmitter_DestroyAll(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    // Testing before the decrement keeps the unsigned index from wrapping: three emitters are
    // visited as 2, 1, 0, and an empty list ends at once.
    for (size_t i = s->emitters.size(); i-- > 0;) ParticleEmitter_Destroy(system, int32_t(i));
}

// Deletes draining emitters as well as existing ones, so every emitter index of the system becomes
// invalid and the next emitter gets index 0.
void ParticleEmitter_FreeAll(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    for (ParticleEmitter* e : s->emitters) {
        if (e->exists) --g_liveEmitters;
        delete e;
    }
    s->emitters.clear();
}

void ParticleEmitter_SetRegion(int32_t system, int32_t index, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution) {
    ParticleEmitter* e = ParticleEmitter_GetExisting(system, index);
    if (e == nullptr) return;
    e->xMin = xMin;
    e->xMax = xMax;
    e->yMin = yMin;
    e->yMax = yMax;
    e->shape = shape;
    e->distribution = distribution;
}

void ParticleEmitter_SetDelay(int32_t system, int32_t index, double min, double max, int32_t unit) {
    ParticleEmitter* e = ParticleEmitter_GetExisting(system, index);
    if (e == nullptr) return;
    e->delayMin = min;
    e->delayMax = max;
    e->delayUnit = unit;
    // A remaining time is drawn at once, so setting the delay restarts a countdown already under
    // way.
    e->delayRemaining = ParticleEmitter_DrawTime(min, max, unit);
}

void ParticleEmitter_SetInterval(int32_t system, int32_t index, double min, double max, int32_t unit) {
    ParticleEmitter* e = ParticleEmitter_GetExisting(system, index);
    if (e == nullptr) return;
    e->intervalMin = min;
    e->intervalMax = max;
    e->intervalUnit = unit;
    e->intervalRemaining = ParticleEmitter_DrawTime(min, max, unit);
}

int32_t ParticleEmitter_LiveCount() { return g_liveEmitters; }

void Particles_Clear(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    // The count is kept beside the particle list and Particles_Count reads only the count, so both
    // are cleared together. The emitters keep their exists and draining flags.
    for (ParticleEmitter* e : s->emitters) {
        e->particles.clear();
        e->particles.shrink_to_fit();
        e->count = 0;
    }
}

int32_t Particles_Count(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return 0;
    int32_t n = 0;
    // Draining emitters are still in the list, so their particles count too.
    for (const ParticleEmitter* e : s->emitters) n += e->count;
    return n;
}

// ---- module life ----

void Particles_PreLoad() {
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
    ParticleResources_Free();
    ParticleEffects_Reset();
    ParticleShapes_Forget();
}

void Particles_RoomEnd() {
    CRoom* room = CurrentRoom;
    // One empty entry per system slot replaces whatever an earlier room end left. Slots of
    // room-bound systems stay empty, so a new system that takes such a slot inherits no layer
    // name.
    g_savedLayerNames.assign(g_systems.size(), std::nullopt);
    for (size_t i = 0; i < g_systems.size(); ++i) {
        ParticleSystem* s = g_systems[i];
        if (s == nullptr) continue;
        CLayer* layer = nullptr;
        CLayerElement* e = (room != nullptr && s->element != -1) ? room->GetLayerElement(s->element, &layer) : nullptr;
        if (s->roomBound) {
            if (e != nullptr && layer != nullptr && !layer->autoCreated) {
                // The element belongs to the room's design: it stays and makes
                // its system anew when the room is entered again.
                e->particle.systemInstance = -1;
                // ParticleSystem_Destroy removes the element the system names; forgetting it here
                // is what keeps the designed element in its layer.
                s->element = -1;
            }
            ParticleSystem_Destroy(int32_t(i));
            continue;
        }
        if (e != nullptr && layer != nullptr && !layer->autoCreated && layer->name != nullptr) {
            // The text is copied so that it does not depend on the layer's lifetime. A system on
            // an automatically made layer gets no name and is placed by depth instead.
            g_savedLayerNames[i] = std::string(layer->name);
        }
        // A persistent system loses only its element; its emitters and particles stay. The element
        // value of -1 is what Particles_RoomStart looks for.
        RemoveElement(s);
    }
}

void Particles_RoomStart() {
    CRoom* room = CurrentRoom;
    if (room == nullptr) {
        g_savedLayerNames.clear();
        return;
    }
    // Elements of the room's design whose system went at an earlier room end.
    for (CLayer* l = room->layersHead; l != nullptr; l = l->next) {
        for (CLayerElement* e = l->elementsHead; e != nullptr; e = e->next) {
            if (e->kind == LAYER_ELEMENT_PARTICLE) Particles_SetupElement(e);
        }
    }
    for (size_t i = 0; i < g_systems.size(); ++i) {
        ParticleSystem* s = g_systems[i];
        if (s == nullptr || s->element != -1 || s->unplaced) continue;
        const int32_t depth = DepthAsInt(s->depth);
        // The loop above can add systems, so the system table may be longer than the list of saved
        // names.
        if (i < g_savedLayerNames.size() && g_savedLayerNames[i]) {
            const char* name = g_savedLayerNames[i]->c_str();
            CLayer* layer = room->FindLayerByName(name);
            // A system of depth 200 saved under the name Smoke joins the room's Smoke layer
            // whatever that layer's depth, or gets a new Smoke layer at 200. If neither works, it
            // is placed by depth below.
            if (layer == nullptr) layer = room->CreateLayer(depth, name, LAYER_SPACE_ROOM);
            CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_PARTICLE);
            if (layer != nullptr && room->AddLayerElement(layer, e, true) >= 0) {
                Attach(int32_t(i), s, e);
                continue;
            }
            Layer_ReleaseElement(e);
        }
        PlaceAtDepth(int32_t(i), s, depth);
    }
    g_savedLayerNames.clear();
}

void Particles_Shutdown() {
    // Particles and emitters go first, while the types still exist; the slots themselves are
    // emptied by ParticleSystem_DestroyAll.
    for (size_t i = 0; i < g_systems.size(); ++i) {
        if (g_systems[i] == nullptr) continue;
        Particles_Clear(int32_t(i));
        ParticleEmitter_FreeAll(int32_t(i));
    }
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
    ParticleResources_Free();
    ParticleEffects_Reset();
    ParticleShapes_FreeTextures();
    ParticleShapes_Forget();
    g_liveEmitters = 0;
}

namespace {

template <typename T>
int32_t CountTable(const std::vector<T*>& table, int32_t* highest, int32_t* size) {
    // A table of null, A, null returns 1 with highest 1 and size 3; an empty table returns 0 with
    // highest -1. Either output pointer may be null.
    int32_t live = 0, top = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == nullptr) continue;
        ++live;
        top = int32_t(i);
    }
    if (highest != nullptr) *highest = top;
    if (size != nullptr) *size = int32_t(table.size());
    return live;
}

}  // namespace

int32_t Particles_CountSystems(int32_t* highest, int32_t* size) { return CountTable(g_systems, highest, size); }
int32_t Particles_CountTypes(int32_t* highest, int32_t* size) { return CountTable(g_types, highest, size); }
