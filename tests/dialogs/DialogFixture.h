#pragma once
// Every dialog test gets a private settings folder and a host that records what the
// dialogs show instead of opening message boxes.

#include "support/PrivateSettingsTest.h"
#include "support/RecordingHost.h"

namespace tessera::testing {

class DialogTest : public PrivateSettingsTest {
 protected:
  DialogTest() : PrivateSettingsTest("tessera-dialogs") {}

  TRecordingHost host_;
};

}  // namespace tessera::testing
