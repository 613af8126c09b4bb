// The frame synchroniser of the rollback backends: counts frames, saves the
// state of each new frame through the listener into a ring of the last few
// frames with its Fletcher-32 checksum, and loads a saved frame back.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

class SessionListener;

uint32_t Rollback_Fletcher32(const uint8_t* data, size_t size);

class FrameSync {
public:
    // frames: how many of the last frames are kept.
    FrameSync(SessionListener* listener, int32_t frames) : m_listener(listener), m_ring(size_t(frames)) {}

    struct Saved {
        int32_t frame = -1;
        uint32_t checksum = 0;
        std::vector<uint8_t> state;
        std::vector<int32_t> ids;
    };

    int32_t FrameCount() const { return m_frame; }
    void SaveCurrentFrame();
    // The frame count grows by one and the new frame is saved.
    void IncrementFrame() {
        ++m_frame;
        SaveCurrentFrame();
    }
    // Loads a saved frame; the frame count becomes it. False when the frame
    // is no longer kept or the listener refused it.
    bool LoadFrame(int32_t frame);
    const Saved* LastSaved() const { return m_last; }
    // The saved frame, or null when it is no longer kept.
    const Saved* Find(int32_t frame) const {
        const Saved& s = m_ring[size_t(frame) % m_ring.size()];
        return frame >= 0 && s.frame == frame ? &s : nullptr;
    }

private:
    SessionListener* m_listener;
    int32_t m_frame = 0;
    std::vector<Saved> m_ring;
    const Saved* m_last = nullptr;
};
