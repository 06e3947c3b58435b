// The type-ahead's search without the memory for its keys, in a forked
// child whose address space is capped: Linux only.
#include <QtTest>
#include <string>

#include "LinuxTestSupport.h"
#include "NameSearch.h"
#include "WindowTestSupport.h"

class TestNameSearchMemory : public QObject {
  Q_OBJECT

 private slots:
  // Without the memory for its keys, the type-ahead reads the names: the
  // search still finds its name (in a child whose address space leaves less
  // room than the keys of so many names need).
  void typeAheadWithoutMemoryForItsKeys() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("an address-space limit does not work with the sanitizers' shadow memory");
#endif
    constexpr int Records = 100'000'000;  // 800 MB of keys
    TNameSearch names([](int n) { return std::string_view(n == Records - 5 ? "Walk" : "Move"); });
    names.Reset(Records);
    const std::string found = test::InChild([&] {
      test::CapAddressSpace(64 << 20);
      return std::to_string(names.Find(QStringLiteral("wa"), Records - 10, Records));
    });
    QCOMPARE(found, std::to_string(Records - 5));
  }

  // Under the same limit from the start, the keys are never made: the idle
  // work ends at once, and the search reads the names.
  void typeAheadKeysWithoutMemory() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("an address-space limit does not work with the sanitizers' shadow memory");
#endif
    constexpr int Records = 100'000'000;  // 800 MB of keys
    const std::string found = test::InChild([&] {
      test::CapAddressSpace(64 << 20);
      TNameSearch names([](int n) { return std::string_view(n == Records - 5 ? "Walk" : "Move"); });
      names.Reset(Records);
      const bool done = names.MakeKeys(TNameSearch::SliceNames);
      return std::to_string(done) + ' ' + std::to_string(names.Keyed()) + ' ' +
             std::to_string(names.Find(QStringLiteral("wa"), Records - 10, Records));
    });
    QCOMPARE(found, "1 0 " + std::to_string(Records - 5));
  }
};

static const test::TWindowSuite<TestNameSearchMemory> Suite;

#include "name_search_memory_test.moc"
