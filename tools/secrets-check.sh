#!/usr/bin/env bash
# Plays the whole demo with a registered account as well (its password, its
# change from the bank and a withdrawal with the bank password) and the channel kit's
# credentials in the client's settings, then searches every log line of every
# process and every file the servers and the client wrote for those secrets
# and their MD5 digests. The client's settings file (where the kit's values
# were put and only digests of passwords may be) is left aside; the servers'
# account store (which keeps the digests the logon speaks) is searched for
# the secrets only. Any hit is printed and fails the check.
#
#   tools/secrets-check.sh [BUILD_DIR]     (default build/test)
#
# When a network namespace can be had without root (a user namespace) the
# check runs in one of its own, so the demo's fixed ports never meet another
# run on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${HALL_SECRETS_IN_NETNS:-}" ]] && command -v ip > /dev/null && unshare -rn true 2> /dev/null; then
  exec env HALL_SECRETS_IN_NETNS=1 unshare -rn bash "$PWD/tools/secrets-check.sh" "$@"
fi
if [[ -n "${HALL_SECRETS_IN_NETNS:-}" ]]; then
  ip link set lo up
fi
build="${1:-build/test}"

work="$(mktemp -d)"
trap 'if [[ -n "${HALL_SECRETS_KEEP:-}" ]]; then cp -a "$work/." "$HALL_SECRETS_KEEP/"; fi; rm -rf "$work"' EXIT
# Passwords and account names are 6 to 16 characters.
tag=$((RANDOM % 90000 + 10000))
account="secrets$tag"
export HALL_SCRIPT_ACCOUNT="$account"
export HALL_SCRIPT_PASSWORD="AcctPw$tag"
export HALL_SCRIPT_NEW_PASSWORD="NewPw$tag"
# A new account's bank password is the servers' default, the guests' one.
export HALL_SCRIPT_BANK_PASSWORD
HALL_SCRIPT_BANK_PASSWORD=$(grep -A1 '<key>GuestBankPassword</key>' resources/static/config_data.plist |
  sed -n 's:.*<string>\(.*\)</string>.*:\1:p')
kit_key="KitKey$tag"
kit_secret="KitSecret$tag"
kit_private="KitPrivate$tag"
wechat_secret="WxSecret$tag"

cat > "$work/UserSettings.xml" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>ChannelAppKey</key>
	<string>$kit_key</string>
	<key>ChannelAppSecret</key>
	<string>$kit_secret</string>
	<key>ChannelPrivateKey</key>
	<string>$kit_private</string>
	<key>WeChatAppSecret</key>
	<string>$wechat_secret</string>
</dict>
</plist>
PLIST

# The demo up to its end, then the account: back to logon, register, the
# bank's password change and a withdrawal with the new password.
grep -v '^quit$' tools/demo/logon-demo.script > "$work/secrets.script"
cat >> "$work/secrets.script" <<'SCRIPT'
log the account road: back to logon, register an account and log on with it
tap 914 589
wait-node CLobbyScene/11 5
wait 0.5
key enter
wait-scene LogonScene 10
wait 1
call logon-register-account
wait-scene CLobbyScene 30
wait 1
log the password change from the bank, then a withdrawal with the bank password
call bank-open
wait 1
call bank-password-change
wait 1.5
call bank-withdraw-account
wait 1.5
screenshot 90-secrets-bank
call bank-close
quit
SCRIPT

HALL_DEMO_SCRIPT="$work/secrets.script" HALL_DEMO_SETTINGS="$work/UserSettings.xml" \
  HALL_DEMO_KEEP="$work/out" bash tools/demo/run-demo.sh "$build" > "$work/demo.out" 2>&1 || {
  echo "secrets: the demo failed"; tail -40 "$work/demo.out"; exit 1; }
cp "$work/demo.out" "$work/out/demo.out"
if ! grep -q "script: done" "$work/out/demo.out" "$work/out/client.log"; then
  echo "secrets: the script did not finish"; tail -40 "$work/out/client.log"; exit 1
fi
# The account must have logged on, or nothing was tested.
account_hex=$(printf '%s' "$account" | od -An -tx1 | tr -d ' \n')
if ! grep -rqF "$account_hex" "$work/out/server"; then
  echo "secrets: the account was not registered"; tail -40 "$work/out/client.log"; exit 1
fi

secrets=("$HALL_SCRIPT_PASSWORD" "$HALL_SCRIPT_NEW_PASSWORD" "$HALL_SCRIPT_BANK_PASSWORD" "$kit_key" "$kit_secret" "$kit_private"
  "$wechat_secret")
digests=()
for s in "${secrets[@]}"; do
  d=$(printf '%s' "$s" | md5sum | cut -d' ' -f1)
  digests+=("$d" "${d^^}")
done
hits=0
search() {  # NEEDLE FILE...
  local needle="$1"; shift
  local found
  found=$(grep -aHnF -- "$needle" "$@" 2>/dev/null | cut -c1-200 || true)
  if [[ -n "$found" ]]; then
    echo "secrets: found a secret or its digest:"; echo "$found"; hits=$((hits + 1))
  fi
}
mapfile -t all < <(find "$work/out" -type f ! -name UserSettings.xml)
mapfile -t logs < <(find "$work/out" -type f ! -name UserSettings.xml ! -name hall-accounts.txt)
for s in "${secrets[@]}"; do search "$s" "${all[@]}"; done
for d in "${digests[@]}"; do search "$d" "${logs[@]}"; done
echo "secrets: ${#secrets[@]} secrets and their digests searched in ${#all[@]} files, $hits found"
[[ $hits -eq 0 ]]
