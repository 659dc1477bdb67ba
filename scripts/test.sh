#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through CTest; then builds the Debian
# package as Release, checks it with lintian, installs it, runs it and removes it again.
# Warnings are errors here (CI runs this); TESSERA_WERROR=OFF relaxes that for a local run.
set -euo pipefail
cd "$(dirname "$0")/.."
export TESSERA_WERROR="${TESSERA_WERROR:-ON}"
bash scripts/install-deps.sh
# Layering and formatting first: they take seconds and say exactly what to fix.
bash scripts/check-structure.sh
bash scripts/build.sh
BUILD_DIR="${TESSERA_BUILD_DIR:-build}"
# More jobs than cores: many printer tests wait on one-second line time-outs.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(( $(nproc) * 2 ))" --timeout 300
# The Debian package, built as Release (so the optimiser's build is checked too), must pass
# lintian without errors, install with apt and work from the installed paths; then it goes.
appstreamcli validate --no-net data/norvik-tessera.metainfo.xml
package=$(bash scripts/package.sh)
lintian --fail-on error --tag-display-limit 0 "$package"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# The lock keeps this apt run from colliding with another on a shared machine.
$SUDO env DEBIAN_FRONTEND=noninteractive flock /tmp/apt.lock apt-get install -y -qq "$package"
tessera-cli --version
tessera-cli render-page /usr/share/norvik-tessera/examples/shipping-label.txt -o /tmp/tessera-package-check.png
test -s /tmp/tessera-package-check.png
rm -f /tmp/tessera-package-check.png
$SUDO env DEBIAN_FRONTEND=noninteractive flock /tmp/apt.lock apt-get remove -y -qq norvik-tessera
