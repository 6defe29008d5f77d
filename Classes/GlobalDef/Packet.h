// The frame that every TCP conversation of the hall uses (logon, lobby tool,
// lobby message and room servers, with the game's messages inside the room
// link). Little-endian on the wire:
//
//   offset  width  field
//   0       u8     kind byte, always SOCKET_KIND (0x66)
//   1       u8     check byte: -(8-bit sum of the plain bytes from offset 4)
//   2       u16    total packet size, header included
//   4       u16    main command
//   6       u16    sub command
//   8       ...    data, 0..SOCKET_PACKET bytes
//
// The first packet a client writes on a connection carries its 4-byte
// starting key (in clear) at offset 8; the data then starts at 12 and the
// size field counts the key.
#pragma once

#include <cstddef>
#include <cstdint>

// Largest data part of one packet.
inline constexpr unsigned SOCKET_PACKET = 8192;
// Bytes of the frame header (info + command).
inline constexpr unsigned SOCKET_HEAD_SIZE = 8;
// Largest packet on the wire (header + data), apart from the key packet.
inline constexpr unsigned SOCKET_BUFFER = SOCKET_HEAD_SIZE + SOCKET_PACKET;
// The starting key that rides in the first client packet.
inline constexpr unsigned SOCKET_KEY_SIZE = 4;
// The word stage of the cipher runs over whole 32-bit words, so a buffer
// handed to it needs this many spare bytes after the packet.
inline constexpr unsigned SOCKET_CIPHER_SPARE = 3;
// Kind byte that opens every frame.
inline constexpr uint8_t SOCKET_KIND = 0x66;

// Main command 0 belongs to the socket itself; its sub command 1 is the
// keep-alive probe that the socket writes straight back.
inline constexpr uint16_t NET_MAIN_CONTROL = 0;
inline constexpr uint16_t NET_CONTROL_ECHO = 1;

// A packet's command: main then sub. Handed to a receiver by value, which in
// memory is one 32-bit word with the main command in the low half.
struct CMD_Command {
    uint16_t wMainCmdID;
    uint16_t wSubCmdID;
};
static_assert(sizeof(CMD_Command) == 4);

// The first four bytes of the frame.
struct CMD_PacketInfo {
    uint8_t cbDataKind;
    uint8_t cbCheckCode;
    uint16_t wPacketSize;
};
static_assert(sizeof(CMD_PacketInfo) == 4);

struct CMD_PacketHead {
    CMD_PacketInfo PacketInfo;
    CMD_Command CommandInfo;
};
static_assert(sizeof(CMD_PacketHead) == SOCKET_HEAD_SIZE);
static_assert(offsetof(CMD_PacketHead, CommandInfo) == 4);
