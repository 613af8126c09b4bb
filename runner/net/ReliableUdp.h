// Reliable UDP: an optional layer on a UDP socket. Each datagram carries a
// 12-byte header {u32 checksum, u32 type, u32 sequence} (little-endian); the
// checksum is the engine CRC-32 of every byte after it. Data (type 1) stays
// queued until the receiver acknowledges its sequence number (type 2, itself
// numbered and acknowledged) and is sent again every few seconds until then.
// Runs under "SocketMutex".
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <list>
#include <string>
#include <vector>

// The most peers remembered at once (1024): numbered datagrams from further
// senders are discarded until a peer is forgotten.
extern int32_t g_ReliableUdpPeerLimit;
// A peer is forgotten, with the acknowledgements queued for it, once nothing
// numbered has come from it for this long (30 s).
extern int64_t g_ReliableUdpPeerIdleMicros;

// Where a received datagram's payload starts, or -1 when nothing is to be
// delivered (bad checksum, unknown type, too short, duplicate, acknowledgement,
// a new sender while the peer table is full).
int32_t ReliableUDP_Receive(int32_t socketId, const uint8_t* datagram, int32_t length, const char* address,
                            int32_t port);
// Sends one payload reliably; the payload bytes sent, -4 for a short send, or a
// negative send error.
int32_t ReliableUDP_Send(int32_t socketId, const char* address, int32_t port, const uint8_t* payload, int32_t size);
// The per-frame timers: idle peers are forgotten, then the acknowledgement
// round, then the resend pass.
void ReliableUDP_Process();
// Forgets every peer and pending packet, and starts numbering from 1 again
// (game end, tests).
void ReliableUDP_Reset();

// Received sequence numbers remembered per peer.
constexpr int kReliableUdpRingSize = 255;

// Every sender of a numbered datagram.
struct ReliableUdpPeer {
    std::string address;     // the sender's numeric address text
    int32_t port;            // the sender's port
    int32_t socketId;        // the receiving socket
    uint32_t ring[kReliableUdpRingSize];  // the last sequence numbers received
    uint8_t read;            // first entry not yet acknowledged
    uint8_t write;           // next entry to fill
    int64_t lastRound;       // Timing_Time of creation or of the last acknowledgement sent
    int64_t lastHeard;       // Timing_Time of the last numbered datagram from the peer
};

// A sent packet awaiting its acknowledgement.
struct ReliableUdpPending {
    uint32_t sequence;
    std::vector<uint8_t> bytes;  // the whole datagram
    std::string address;         // the destination as given
    std::string peerText;        // its numeric text: acknowledgements must come from there
    int32_t port;
    int32_t socketId;
    int64_t lastSend;
};

// The value the next packet takes.
extern uint32_t g_ReliableUdpNextSequence;
// The peers known, in creation order.
extern std::list<ReliableUdpPeer> g_ReliableUdpPeers;
// The packets awaiting acknowledgement, in order of last send.
extern std::list<ReliableUdpPending> g_ReliableUdpPending;
