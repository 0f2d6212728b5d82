// What a socket client reports to: connection changes and the received bytes of one connection.
// Both calls come from the client's worker thread; implementations take their own locks.
#pragma once

class NetworkHandler {
public:
    enum EventCode {
        EventConnected = -2000000000,
        EventConnectFailed = -1999999999,
        EventClosed = -1999999998,
        EventLost = -1999999997,
    };

    virtual ~NetworkHandler() = default;
    virtual void NetEvent(int connectionId, EventCode code) = 0;
    // The count of bytes consumed from the front; 0 to wait for more; negative when the bytes can never form
    // what the handler expects, which drops the connection.
    virtual int NetData(int connectionId, char* data, int length) = 0;
};
