#pragma once
// A stand-in for the book service: a small HTTP server on 127.0.0.1 with a
// port of the system's choosing. It answers every GET with a short HTML page
// (a link filling the page) that must not be cached, and records the request
// targets (path and query, as sent) with the time they arrived.

#include <QByteArray>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <vector>

class QTcpSocket;

class ServiceServer : public QTcpServer {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    struct Request {
        QString target; // "/novel/web/softindex"
        Clock::time_point at;
    };

    ServiceServer();

    // "http://127.0.0.1:<port>/novel/", the base address the reader is given.
    QString base() const;
    // The targets of the requests whose path starts with "/novel/" + page.
    std::vector<Request> requestsFor(const QString& page) const;
    // Waits until at least n requests for page arrived.
    bool waitForRequests(const QString& page, size_t n, int timeoutMs = 10000) const;

    // Stops answering: connections to the port are refused until resume()
    // listens on it again.
    void stop() { close(); }
    bool resume();

private:
    void serve(QTcpSocket* socket, QByteArray* buffer);

    std::vector<Request> requests_;
    quint16 port_ = 0;
};
