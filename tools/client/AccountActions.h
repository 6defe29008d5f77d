// The script's "call" steps of a registered account, with the secrets from
// the environment so that no script or log holds them:
//   logon-register-account   on the logon scene: registers HALL_SCRIPT_ACCOUNT
//                            with HALL_SCRIPT_PASSWORD and logs on with it
//   bank-password-change     on the open bank: its password change (the
//                            account's) from HALL_SCRIPT_PASSWORD to
//                            HALL_SCRIPT_NEW_PASSWORD
//   bank-withdraw-account    on the open bank: withdraws 100 with
//                            HALL_SCRIPT_BANK_PASSWORD
// A step whose variable is unset fails.
#pragma once

void RegisterAccountActions();
