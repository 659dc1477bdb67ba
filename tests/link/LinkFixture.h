#pragma once
// A private settings store and a recording host for every printer-link test.

#include "support/PrivateSettingsTest.h"
#include "support/RecordingHost.h"

namespace tessera::testing {

class LinkTest : public PrivateSettingsTest {
 protected:
  LinkTest() : PrivateSettingsTest("tessera-link") {}

  TRecordingHost host_;
};

}  // namespace tessera::testing
