/*
 * Turns the module's result codes into the texts RasGetErrorString gives, and supplies the
 * module's status strings. RasErrorText tries three sources in turn: the module's own fixed codes,
 * then the block of active-connection reasons from 20000, then the block of device reasons from
 * 21000. A code outside all three gives an empty string, so its text has to come from elsewhere,
 * such as the backend that handed it out. The status table pairs the string resource numbers
 * declared with the dialer interface with their texts.
 */
#include "os/ras_errors.h"

#include <iterator>

namespace os {
namespace {

// A code paired with its fixed text. The tables are searched from the start, so if a code appeared
// twice the first entry would win.
struct CodeText {
  DWORD code;
  const char* text;
};

// The module's own result codes are matched by exact value, before any reason range is tried.
constexpr CodeText kRasTexts[] = {
    {ERROR_INVALID_HANDLE, "The connection does not exist."},
    {ERROR_INVALID_PARAMETER, "A parameter is incorrect."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small for the text."},
    {ERROR_BUFFER_TOO_SMALL, "The buffer is too small."},
    {ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "The connection profile was not found."},
    {ERROR_USER_DISCONNECTION, "The connection was closed by the user."},
    {ERROR_INVALID_SIZE, "The structure size is incorrect."},
    {ERROR_NO_CONNECTION, "The connection was lost."},
    {ERROR_RASMAN_CANNOT_INITIALIZE, "NetworkManager is not running on the system bus."},
    {ERROR_PROJECTION_NOT_COMPLETE, "The connection has no IP address yet."},
};

// NMActiveConnectionStateReason, as NetworkManager documents it.
constexpr const char* kActiveReasons[] = {
    "The connection failed for an unknown reason.",
    "The connection failed.",
    "The connection was closed by the user.",
    "The device of the connection was disconnected.",
    "The service providing the VPN connection was stopped.",
    "The IP configuration of the connection was invalid.",
    "The connection attempt timed out.",
    "The service providing the VPN connection timed out while starting.",
    "The service providing the VPN connection failed to start.",
    "No secrets (password, key) were available for the connection.",
    "Authentication to the server failed.",
    "The connection profile was deleted.",
    "A connection it depends on failed.",
    "The device the connection needs was removed or is unavailable.",
    "A connection it depends on was disconnected.",
};

// NMDeviceStateReason: the reasons a device gives for failing a connection.
constexpr CodeText kDeviceReasons[] = {
    {0, "The device failed for an unknown reason."},
    {1, "The device failed."},
    {2, "The device is now managed."},
    {3, "The device can no longer be managed."},
    {4, "The device could not be readied for configuration."},
    {5, "IP configuration could not be reserved (no available address, timeout, etc.)."},
    {6, "The IP configuration is no longer valid."},
    {7, "Secrets were required, but not provided."},
    {8, "The 802.1X supplicant disconnected."},
    {9, "The 802.1X supplicant configuration failed."},
    {10, "The 802.1X supplicant failed."},
    {11, "The 802.1X supplicant took too long to authenticate."},
    {12, "The PPP service failed to start."},
    {13, "The PPP service disconnected."},
    {14, "The PPP connection failed."},
    {15, "The DHCP client failed to start."},
    {16, "The DHCP client failed."},
    {17, "The DHCP client stopped."},
    {18, "The shared connection service failed to start."},
    {19, "The shared connection service failed."},
    {23, "The modem is busy."},
    {24, "The modem has no dial tone."},
    {25, "The modem has no carrier."},
    {26, "The dialing request timed out."},
    {27, "The dialing attempt failed."},
    {28, "The modem could not be initialized."},
    {29, "The mobile broadband access point (APN) could not be selected."},
    {30, "The mobile network is not being searched for."},
    {31, "The mobile network registration was denied."},
    {32, "The mobile network registration timed out."},
    {33, "The mobile network registration failed."},
    {34, "The SIM card PIN check failed."},
    {35, "The firmware for the device is missing."},
    {36, "The device was removed."},
    {37, "NetworkManager went to sleep."},
    {38, "The connection profile was removed."},
    {39, "The device was disconnected by the user or the client."},
    {40, "The carrier or link changed."},
    {42, "The modem was not found."},
    {43, "The Bluetooth connection failed or timed out."},
    {44, "The SIM card is missing."},
    {45, "The SIM card PIN is required."},
    {46, "The SIM card PUK is required."},
    {47, "The SIM card is wrong."},
    {50, "A connection it depends on failed."},
    {52, "The modem failed or is no longer available."},
    {53, "The modem is now ready and available."},
    {54, "The SIM PIN was incorrect."},
    {55, "A new connection activation was enqueued."},
    {56, "The device's parent changed."},
    {57, "The device parent's management changed."},
    {58, "The Open vSwitch database connection failed."},
    {59, "A duplicate IP address was detected."},
    {60, "The selected IP method is not supported."},
    {61, "The SR-IOV parameters could not be configured."},
    {62, "The Wi-Fi P2P peer could not be found."},
};

}  // namespace

// Returns the first match; the order of the checks only matters where ranges meet, and none of
// these overlap.
std::string RasErrorText(DWORD code) {
  for (const CodeText& c : kRasTexts) {
    if (c.code == code) return c.text;
  }
  // Active reasons are found by position, not by search: code 20003 is index 3, "The device of the
  // connection was disconnected." With 15 entries, 20015 and above fall through, and below 21000
  // they end up empty.
  if (code >= kActiveReasonBase && code < kActiveReasonBase + std::size(kActiveReasons)) {
    return std::string("NetworkManager: ") + kActiveReasons[code - kActiveReasonBase];
  }
  // The whole block of 1000 numbers from 21000 belongs to device reasons, matching the cap of 999
  // that NmDial applies. For example, 21025 is reason 25, which gives "NetworkManager: The modem
  // has no carrier."
  if (code >= kDeviceReasonBase && code < kDeviceReasonBase + 1000) {
    for (const CodeText& c : kDeviceReasons) {
      if (c.code == code - kDeviceReasonBase) return std::string("NetworkManager: ") + c.text;
    }
    // A reason with no table entry still gets a text: 21020 gives "NetworkManager: the device
    // failed (reason 20)."
    return "NetworkManager: the device failed (reason " + std::to_string(code - kDeviceReasonBase) +
           ").";
  }
  // Empty for every other code, including the bus-error block from 22000, whose texts are kept by
  // the backend that numbered them.
  return {};
}

// Built anew on each call. Only these six resource numbers have texts; the other status states
// declared with the dialer have none here.
StringTable RasStatusStrings() {
  return {
      {kStringOpenPort, "Preparing the connection..."},
      {kStringDialing, "Connecting..."},
      {kStringAuthenticate, "Verifying user name and password"},
      {kStringLogonNetwork, "Getting a network address"},
      {kStringConnected, "Successfully connected"},
      {kStringAuthenticated, "User name and password verified"},
  };
}

}  // namespace os
