#pragma once
// A stand-in HTTP server on 127.0.0.1 with an ephemeral port for the web tests: it parses each request
// (request line, headers, body), records it, and answers from a table by path (status, headers, body;
// optionally after a delay, or announcing more bytes than it sends). Every answer closes its connection. It
// stops listening after a bounded number of connections and closes everything at its deadline.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <vector>

struct TCannedReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;            // the answer waits this long
    qint64 announcedLength = -1; // a Content-Length above the body's: the rest never comes
};

struct TRecordedRequest {
    QByteArray method;
    QByteArray target;  // as sent: path and query
    QByteArray path;
    QByteArray query;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

class CLoopbackHttpServer : public QObject {
public:
    explicit CLoopbackHttpServer(int maxConnections = 64, int deadlineMs = 20000);
    ~CLoopbackHttpServer() override;

    bool start();
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>/" (or with another scheme).
    QString baseUrl(const char* scheme = "http") const;
    // Requests of a path no entry names get 404.
    void serve(const QByteArray& path, const TCannedReply& reply) { m_table[path] = reply; }
    const std::vector<TRecordedRequest>& requests() const { return m_requests; }
    int countFor(const QByteArray& path) const;
    const TRecordedRequest* lastFor(const QByteArray& path) const;

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const TCannedReply& reply);

    QTcpServer m_server;
    QTimer m_deadline;
    int m_maxConnections;
    int m_connections = 0;
    std::map<QByteArray, TCannedReply> m_table;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    std::vector<TRecordedRequest> m_requests;
};
