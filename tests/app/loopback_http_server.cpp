/*
 * Accepts connections on the loopback address, gathers bytes per socket until a whole request is
 * there, records it and writes the reply the table holds for its path. It all runs from Qt
 * signals, so the owning thread must keep its event loop running. The table is read when a request
 * is complete, so entries may be added after start().
 */
#include "loopback_http_server.h"

#include <QHostAddress>

CLoopbackHttpServer::CLoopbackHttpServer(int maxConnections, int deadlineMs) : m_maxConnections(maxConnections)
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(deadlineMs);
    QObject::connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_server.close();
        for (auto& entry : m_buffers)
            entry.first->abort();
    });
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
}

CLoopbackHttpServer::~CLoopbackHttpServer()
{
    m_server.close();
    for (auto& entry : m_buffers) {
        // abort() emits disconnected, whose handler erases from m_buffers; cutting the connection
        // first keeps the map unchanged during this loop.
        entry.first->disconnect(this);
        entry.first->abort();
    }
}

bool CLoopbackHttpServer::start()
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    m_deadline.start();
    return true;
}

// Take the address after start() and while the server still listens, since port() is 0 otherwise.
QString CLoopbackHttpServer::baseUrl(const char* scheme) const
{
    return QString::fromLatin1(scheme) + QLatin1String("://127.0.0.1:") + QString::number(port()) +
           QLatin1Char('/');
}

int CLoopbackHttpServer::countFor(const QByteArray& path) const
{
    int n = 0;
    for (const TRecordedRequest& r : m_requests)
        n += r.path == path;
    return n;
}

// Searches from the newest request back and gives null when none matches. The pointer goes into
// m_requests, so a later request can invalidate it.
const TRecordedRequest* CLoopbackHttpServer::lastFor(const QByteArray& path) const
{
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
        if (it->path == path)
            return &*it;
    return nullptr;
}

void CLoopbackHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers[socket];
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.erase(socket);
            socket->deleteLater();
        });
        // Counts connections ever accepted, not those open now. Sockets already accepted are still
        // served after the close.
        if (++m_connections >= m_maxConnections)
            m_server.close();
    }
}

void CLoopbackHttpServer::onReadable(QTcpSocket* socket)
{
    auto found = m_buffers.find(socket);
    if (found == m_buffers.end())
        return;
    QByteArray& buffer = found->second;
    buffer += socket->readAll();
    // A TLS handshake to this plain server gets the plain answer a web server gives, then the line drops.
    if (buffer.startsWith('\x16')) {
        m_requests.push_back(TRecordedRequest{"TLS", QByteArray(), QByteArray(), QByteArray(), {}, QByteArray()});
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        buffer.clear();
        return;
    }
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    TRecordedRequest request;
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes off.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    const int q = request.target.indexOf('?');
    // For "/a?b=1" the path is "/a" and the query "b=1".
    request.path = q < 0 ? request.target : request.target.left(q);
    request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    // A missing or non-numeric length counts as 0. With the blank line at 50 and a length of 10,
    // parsing waits for 64 bytes and starts over at the next readyRead, so nothing is recorded
    // twice.
    const int length = request.headers.value("content-length", "0").toInt();
    if (buffer.size() - (end + 4) < length)
        return;
    request.body = buffer.mid(end + 4, length);
    buffer.clear();
    m_requests.push_back(request);
    const auto entry = m_table.find(request.path);
    TCannedReply reply;
    if (entry != m_table.end())
        reply = entry->second;
    else
        reply.status = 404, reply.body = "not here";
    // The socket is the timer's context, so its deletion cancels the answer.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, [this, socket, reply] { answer(socket, reply); });
    else
        answer(socket, reply);
}

void CLoopbackHttpServer::answer(QTcpSocket* socket, const TCannedReply& reply)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status < 400 ? " OK" : " Error") + "\r\n";
    const qint64 length = reply.announcedLength > reply.body.size() ? reply.announcedLength : reply.body.size();
    out += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n";
    for (const auto& header : reply.headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "\r\n" + reply.body;
    socket->write(out);
    // With 10 body bytes and 100 announced the connection stays open, leaving the client waiting
    // for the other 90.
    if (reply.announcedLength <= reply.body.size())
        socket->disconnectFromHost();
}
