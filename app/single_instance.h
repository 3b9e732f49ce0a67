#pragma once
// One window per user. The first start serves a local channel that only the
// user's own programs can open; a later start hands its paths over that
// channel to the running window and ends, so a recording double-clicked
// while the window is open goes to the window that is open.
//
// The channel carries one message per connection: the paths, nothing else.
// What the running window receives is a list of absolute paths or nothing:
// a message in another form, too long, or not sent whole within a few
// seconds is dropped without a word, and the connection closed.
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace vorn::app {

// The channel of the current user: a name inside the user's own runtime
// folder (XDG_RUNTIME_DIR, 0700, on Linux; the user's profile folder on
// Windows, where the name becomes that of a named pipe), so two users of one
// machine each have their own window.
QString userChannelName();

// The message that hands `paths` over, and what the running window reads
// from one: the paths, or nothing when the bytes are not a whole message of
// absolute paths. An empty list asks the window only to come forward.
QByteArray encodeHandedPaths(const QStringList& paths);
std::optional<QStringList> decodeHandedPaths(const QByteArray& message);

// The running window's side of the channel.
class InstanceServer : public QObject {
  Q_OBJECT
 public:
  explicit InstanceServer(QObject* parent = nullptr);
  ~InstanceServer() override;

  // Serves `name`, readable and writable by the current user only. False
  // when the name is taken or the channel cannot be made.
  bool listen(const QString& name);
  bool isListening() const;

 signals:
  // A later start handed these paths over (none: it was started without any).
  void pathsHanded(const QStringList& paths);

 private:
  void accept();
  void read(QLocalSocket* socket);

  QLocalServer* server_;
};

// A later start's side: hands `paths` to the window serving `name` and waits
// for it to confirm. False when no window answers within `timeoutMs`.
bool handPathsToRunningWindow(const QString& name, const QStringList& paths, int timeoutMs);

// How a start of the window goes on.
enum class InstanceClaim {
  Serving,     // no window ran: this one serves the channel
  HandedOver,  // a running window took the paths: this start ends
  Alone,       // the channel could not be served: this window runs on its own
};

// Decides, under a lock file beside the channel so that two starts at once
// do not both serve it: a window that answers takes the paths; otherwise
// whatever is left under the name (a window that crashed leaves its name on
// Linux) is removed and `server` serves the name.
InstanceClaim claimWindowInstance(InstanceServer& server, const QString& name, const QStringList& paths);

}  // namespace vorn::app
