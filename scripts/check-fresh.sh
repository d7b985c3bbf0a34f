#!/usr/bin/env bash
# The newcomer's test: a new minimal Debian 12 root (mmdebstrap, minbase plus
# git, ca-certificates and sudo), this repository's committed HEAD cloned into
# it, and a command run there as root; then the root is unmounted and removed.
#   scripts/check-fresh.sh [command]       default: CI=true bash .ci/run
# FRESH_ROOT names the folder for the root (default: a new one under /var/tmp);
# FRESH_KEEP=1 leaves it in place afterwards; FRESH_CPUS=0,1 runs the command
# on those cores only (taskset), as on a small machine. Needs root.
# The archive comes from this machine's own apt sources: no mirror is named here.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:-"CI=true bash .ci/run"}
[ "$(id -u)" -eq 0 ] || { echo "check-fresh: run as root" >&2; exit 1; }

mirror=$(grep -rhoE '^URIs: *[^ ]+/debian/?$' /etc/apt/sources.list.d/ 2>/dev/null | head -n1 | awk '{print $2}' || true)
[ -n "$mirror" ] || mirror=$(grep -hoE '^deb +[^ ]+/debian/? ' /etc/apt/sources.list 2>/dev/null | head -n1 | awk '{print $2}' || true)
[ -n "$mirror" ] || { echo "check-fresh: no Debian archive in this machine's apt sources" >&2; exit 1; }
if ! command -v mmdebstrap >/dev/null; then
  apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap >/dev/null
fi

root=${FRESH_ROOT:-$(mktemp -d /var/tmp/underdig-fresh.XXXXXX)}
mounts=(proc sys dev dev/pts dev/shm)
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "$root/${mounts[$i]}" 2>/dev/null || true
  done
  if [ "${FRESH_KEEP:-0}" != 1 ]; then
    # Only once nothing is mounted inside, so the host's /dev is never touched.
    if ! grep -q " $root/" /proc/mounts; then rm -rf "$root"; fi
  fi
}
trap cleanup EXIT

if grep -q " $root/" /proc/mounts; then
  echo "check-fresh: something is still mounted in $root; unmount it first" >&2; exit 1
fi
echo "check-fresh: building a minimal Debian 12 in $root"
rm -rf "$root"
mmdebstrap --quiet --variant=minbase --include=git,ca-certificates,sudo bookworm "$root" "$mirror"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# This machine's CA bundle, so TLS to the package registries works as it does here.
cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"
mount -t proc proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mkdir -p "$root/dev/shm"
mount -t tmpfs tmpfs "$root/dev/shm"

git clone -q "$repo" "$root/srv/project"
echo "check-fresh: $(git -C "$repo" log -1 --format='%h %s')"
echo "check-fresh: running: $cmd"
runner=()
[ -n "${FRESH_CPUS:-}" ] && runner=(taskset -c "$FRESH_CPUS")
start=$(date +%s)
rc=0
"${runner[@]}" chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  TERM="${TERM:-dumb}" /bin/bash -c "cd /srv/project && $cmd" || rc=$?
secs=$(($(date +%s) - start))
if [ "$rc" -eq 0 ]; then
  echo "check-fresh: passed in $secs s"
else
  echo "check-fresh: FAILED (exit $rc) after $secs s" >&2
fi
exit "$rc"
