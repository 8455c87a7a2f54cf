// A door's own code that throws a test switch: with only the umbrella
// header it must not compile (examples-build.sh checks that it does not,
// and that it does with <vantor/testing.h>).
#ifdef WITH_TESTING
#include <vantor/testing.h>
#endif
#include <vantor/vantor.h>

int main() {
  vantor::SerialUseMemoryLine();
  vantor::UseTestClock(2026, 12, 24, 0);
  vantor::ResetFrameworkForTest();
}
