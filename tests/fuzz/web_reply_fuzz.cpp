// Reads arbitrary bytes as the replies of the web service: the first byte chooses the reader (token reply,
// post reply with its redirect address, Content-Disposition value of a brush download), the rest is the body.
// fuzz-link: app_services

#include <QByteArray>
#include <QUrl>

#include <cstddef>
#include <cstdint>

#include "app/web_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    switch (data[0] % 3) {
    case 0: {
        QByteArray token;
        (void)TamrelNet::readTokenReply(body, token);
        break;
    }
    case 1: {
        QString address;
        if (TamrelNet::readPostReply(body, address))
            (void)TamrelNet::isBrowsableUrl(QUrl(address, QUrl::StrictMode), false);
        break;
    }
    default:
        (void)TamrelNet::brushNameFromDisposition(body);
        break;
    }
    return 0;
}
