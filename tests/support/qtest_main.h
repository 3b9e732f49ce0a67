#pragma once
// The main function of the window's test programs: QTEST_MAIN's, except that
// on Windows the program ends without the C runtime's exit handlers once the
// tests have run and the application object is gone. Under Wine, the
// mingw-w64 thread library's removal, in those handlers, of the key behind
// thread_local objects has hung after every test had passed
// (pthread_key_delete waiting for a lock no thread held) until ctest's
// timeout ended the program.
#include <QTest>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#define VORN_QTEST_MAIN(TestObject)           \
  int main(int argc, char* argv[]) {          \
    int result = 0;                           \
    {                                         \
      QTEST_MAIN_SETUP()                      \
      TestObject tc;                          \
      QTEST_SET_MAIN_SOURCE_PATH              \
      result = QTest::qExec(&tc, argc, argv); \
    }                                         \
    std::fflush(nullptr);                     \
    std::_Exit(result);                       \
  }
#else
#define VORN_QTEST_MAIN(TestObject) QTEST_MAIN(TestObject)
#endif
