/*
 * Reads and rewrites one string list in QSettings. Remember starts from what List finds stored at
 * that moment, so no copy is held between calls.
 */
#include "RecentFolders.h"

#include <QSettings>

#include "QtPath.h"

namespace {

constexpr char Key[] = "RecentGameFolders";

}  // namespace

QStringList TRecentFolders::List() {
  const QSettings settings(QStringLiteral("tavrin"), QStringLiteral("tavrin"));
  return settings.value(QLatin1String(Key)).toStringList();
}

void TRecentFolders::Remember(const std::filesystem::path& folder) {
  const QString path = QStringOfPath(folder);
  QStringList folders = List();
  // Removed first, a folder opened again moves to the front instead of standing twice.
  folders.removeAll(path);
  folders.prepend(path);
  while (folders.size() > Kept) folders.removeLast();
  QSettings settings(QStringLiteral("tavrin"), QStringLiteral("tavrin"));
  settings.setValue(QLatin1String(Key), folders);
}
