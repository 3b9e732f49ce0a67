#include "app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include "base/foreground_handover.h"
#include "base/utf8_path.h"

namespace vorn::app {
namespace {

// The message: the magic line, the body's length (4 bytes, big-endian) and
// the body, each path in UTF-8 ended by a NUL (which no path holds).
constexpr char kMagic[] = "VORN-PATHS/1\n";
constexpr qsizetype kMagicSize = sizeof kMagic - 1;
constexpr qsizetype kHeaderSize = kMagicSize + 4;
constexpr quint32 kMaxBodySize = 1 << 20;  // far above the 32,767 characters of a Windows command line
constexpr char kConfirmation[] = "OK\n";
constexpr qsizetype kConfirmationSize = sizeof kConfirmation - 1;
constexpr int kMessageTimeoutMs = 5000;  // a connection that sends no whole message by then is closed

QByteArray magic() { return QByteArray::fromRawData(kMagic, kMagicSize); }

// What a message read so far is: not one, not whole yet, or whole.
enum class MessageState { Refused, Partial, Whole };

MessageState stateOf(const QByteArray& bytes) {
  if (!bytes.startsWith(magic())) return magic().startsWith(bytes) ? MessageState::Partial : MessageState::Refused;
  if (bytes.size() < kHeaderSize) return MessageState::Partial;
  const quint32 body = qFromBigEndian<quint32>(bytes.constData() + kMagicSize);
  if (body > kMaxBodySize) return MessageState::Refused;
  const qsizetype whole = kHeaderSize + static_cast<qsizetype>(body);
  if (bytes.size() < whole) return MessageState::Partial;
  return bytes.size() == whole ? MessageState::Whole : MessageState::Refused;  // nothing may follow
}

}  // namespace

QString userChannelName() {
  // Linux: Qt makes the runtime folder the user's alone (it checks owner and
  // mode), so no other user can take the name or reach the channel.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/vorn-window");
}

QByteArray encodeHandedPaths(const QStringList& paths) {
  QByteArray body;
  for (const QString& path : paths) body += path.toUtf8() + '\0';
  QByteArray message = magic();
  char length[4];
  qToBigEndian<quint32>(static_cast<quint32>(body.size()), length);
  message.append(length, 4);
  return message + body;
}

std::optional<QStringList> decodeHandedPaths(const QByteArray& message) {
  if (stateOf(message) != MessageState::Whole) return std::nullopt;
  const QByteArray body = message.mid(kHeaderSize);
  if (!body.isEmpty() && !body.endsWith('\0')) return std::nullopt;
  QStringList paths;
  qsizetype start = 0;
  while (start < body.size()) {
    const qsizetype end = body.indexOf('\0', start);
    const QByteArray bytes = body.mid(start, end - start);
    start = end + 1;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8(bytes);
    // Absolute as the core reads it: on Windows with its drive or share,
    // never a Qt resource (":/...") or a path of the current drive.
    if (bytes.isEmpty() || utf8.hasError() || !utf8Path(bytes.toStdString()).is_absolute()) return std::nullopt;
    paths << path;
  }
  return paths;
}

// ---------------------------------------------------------------- server

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString& name) { return server_->listen(name); }

bool InstanceServer::isListening() const { return server_->isListening(); }

void InstanceServer::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    QTimer::singleShot(kMessageTimeoutMs, socket, [socket] { socket->abort(); });
  }
}

void InstanceServer::read(QLocalSocket* socket) {
  // What came so far waits on the socket itself: a message is read when it is whole.
  QByteArray bytes = socket->property("received").toByteArray() + socket->readAll();
  switch (stateOf(bytes)) {
    case MessageState::Refused: return socket->abort();
    case MessageState::Partial: socket->setProperty("received", bytes); return;
    case MessageState::Whole: break;
  }
  socket->setProperty("received", QVariant());
  const std::optional<QStringList> paths = decodeHandedPaths(bytes);
  if (!paths) return socket->abort();
  socket->write(kConfirmation, kConfirmationSize);
  socket->disconnectFromServer();  // after the confirmation is written
  emit pathsHanded(*paths);
}

// ---------------------------------------------------------------- client

bool handPathsToRunningWindow(const QString& name, const QStringList& paths, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(timeoutMs)) return false;
  // The window that takes the paths may then come to the front (Windows lets
  // only the program the user just started hand that on).
  allowOtherProgramsToComeForward();
  socket.write(encodeHandedPaths(paths));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  QByteArray answer;
  while (answer.size() < kConfirmationSize && socket.waitForReadyRead(timeoutMs)) answer += socket.readAll();
  return answer == QByteArray(kConfirmation, kConfirmationSize);
}

InstanceClaim claimWindowInstance(InstanceServer& server, const QString& name, const QStringList& paths) {
  // Held while deciding, so only a window that crashed can have left the
  // name behind; a holder that crashed leaves a stale lock, which QLockFile
  // takes over (its process is gone).
  QLockFile lock(name + QStringLiteral(".lock"));
  const bool locked = lock.tryLock(10000);
  if (handPathsToRunningWindow(name, paths, kMessageTimeoutMs)) return InstanceClaim::HandedOver;
  if (server.listen(name)) return InstanceClaim::Serving;
  if (!locked) return InstanceClaim::Alone;  // another start may be about to serve: leave its name alone
  QLocalServer::removeServer(name);
  return server.listen(name) ? InstanceClaim::Serving : InstanceClaim::Alone;
}

}  // namespace vorn::app
