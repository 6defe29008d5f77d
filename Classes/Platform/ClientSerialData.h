// Device information from the app's side: the device id that identifies a
// guest, the device names, the phone number and the clipboard text. A new
// object is made for each use by __createClientSerialData() and deleted after.
#pragma once

class CClientSerialDataImpl {
public:
    virtual ~CClientSerialDataImpl() = default;

    // Each copies its text into buffer (at most size - 1 bytes and a NUL) and
    // returns false only for a null buffer; when the app cannot give the text
    // the buffer is left as it was.
    virtual bool ClientSerialData(char* buffer, int size) = 0;
    virtual bool DeviceName(char* buffer, int size) = 0;
    virtual bool DeviceDetailName(char* buffer, int size) = 0;
    virtual bool PhoneNumber(char* buffer, int size) = 0;
    virtual bool GetClipboard(char* buffer, int size) = 0;
    virtual int GoToAppStorePage() = 0;
};

// The platform's implementation; the caller deletes it.
CClientSerialDataImpl* __createClientSerialData();
