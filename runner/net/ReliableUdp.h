// Reliable UDP: an optional layer on a UDP socket. Each datagram carries a
// 12-byte header {u32 checksum, u32 type, u32 sequence} (little-endian); the
// checksum is the engine CRC-32 of every byte after it. Data (type 1) stays
// queued until the receiver acknowledges its sequence number (type 2, itself
// numbered and acknowledged) and is sent again every few seconds until then.
// Runs under "SocketMutex".
#pragma once

#include <stddef.h>
#include <stdint.h>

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
// Packets awaiting acknowledgement; peers known.
int32_t ReliableUDP_PendingCount();
int32_t ReliableUDP_PeerCount();
// A sent packet with this sequence number awaits its acknowledgement.
bool ReliableUDP_IsPending(uint32_t sequence);
// The value the next packet takes.
uint32_t ReliableUDP_NextSequenceValue();
