// The rollback backends' frame synchroniser (see Rollback_FrameSync.h).
#include "runner/net/Rollback_FrameSync.h"

#include <algorithm>

#include "runner/net/Rollback.h"

// Keeps a ring of recent states so that a rollback can return to one: SaveCurrentFrame overwrites
// the slot at frame modulo ring size, and LoadFrame hands a slot back to the listener as long as
// no newer frame has taken it. The checksum folds its two sums after at most 359 words, before
// they can overflow 32 bits.
uint32_t Rollback_Fletcher32(const uint8_t* data, size_t size) {
    uint32_t a = 0xFFFF;
    uint32_t b = 0xFFFF;
    size_t words = size / 2;
    while (words > 0) {
        size_t block = std::min<size_t>(words, 359);
        words -= block;
        do {
            a += uint32_t(data[0]) | (uint32_t(data[1]) << 8);
            b += a;
            data += 2;
        } while (--block > 0);
        a = (a & 0xFFFF) + (a >> 16);
        b = (b & 0xFFFF) + (b >> 16);
    }
    if ((size & 1) != 0) {
        a += data[0];
        b += a;
    }
    a = (a & 0xFFFF) + (a >> 16);
    b = (b & 0xFFFF) + (b >> 16);
    a = (a & 0xFFFF) + (a >> 16);
    b = (b & 0xFFFF) + (b >> 16);
    return (b << 16) | a;
}

void FrameSync::SaveCurrentFrame() {
    Saved& s = m_ring[size_t(m_frame) % m_ring.size()];
    s.frame = m_frame;
    s.state.clear();
    s.ids.clear();
    // A refused save leaves an empty state, whose checksum is 0xFFFFFFFF.
    if (!m_listener->SaveState(&s.state, &s.ids)) s.state.clear();
    s.checksum = Rollback_Fletcher32(s.state.data(), s.state.size());
    m_last = &s;
}

bool FrameSync::LoadFrame(int32_t frame) {
    const Saved* s = Find(frame);
    if (s == nullptr) return false;
    m_frame = frame;
    return m_listener->LoadState(s->state.data(), s->state.size(), &s->ids);
}
