#include "ServiceServer.h"

#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

const char kPage[] = "<html><head><meta charset=\"utf-8\"><title>书城</title></head>"
                     "<body style=\"margin:0\"><a href=\"/novel/web/link\" title=\"链接\""
                     " style=\"display:block;width:100%;height:100vh\">推荐书籍</a></body></html>";

} // namespace

ServiceServer::ServiceServer()
{
    listen(QHostAddress::LocalHost, 0);
    port_ = serverPort();
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] { serve(socket, buffer.get()); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString ServiceServer::base() const { return QStringLiteral("http://127.0.0.1:%1/novel/").arg(port_); }

bool ServiceServer::resume() { return isListening() || listen(QHostAddress::LocalHost, port_); }

void ServiceServer::serve(QTcpSocket* socket, QByteArray* buffer)
{
    buffer->append(socket->readAll());
    const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // "GET /novel/web/softindex HTTP/1.1"
    const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
    buffer->clear();
    if (requestLine.size() >= 2)
        requests_.push_back({QString::fromLatin1(requestLine[1]), Clock::now()});
    const QByteArray body(kPage);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                  "Connection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
}

std::vector<ServiceServer::Request> ServiceServer::requestsFor(const QString& page) const
{
    std::vector<Request> found;
    for (const Request& r : requests_)
        if (r.target.startsWith("/novel/" + page))
            found.push_back(r);
    return found;
}

bool ServiceServer::waitForRequests(const QString& page, size_t n, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return requestsFor(page).size() >= n; }, timeoutMs);
}
