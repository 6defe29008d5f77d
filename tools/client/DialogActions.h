// The script's "call" steps that fill the account, share and invitation
// dialogs as a player would type into them (the demo's dialog steps); the
// dialogs themselves are opened and confirmed with "handler" steps:
//   demo-password-fill         old password demo123, new demo456 twice
//   demo-nickname-fill         a new nickname in the nickname box
//   demo-avatar-pick           avatar 6 in the avatar chooser
//   demo-phone-fill            a phone number in the phone binding's box
//   demo-phone-code            the SMS code the web server wrote to the file
//                              named by HALL_DEMO_SMS_FILE
//   demo-invite-code-fill      the game id of the account "xiaoming" (from
//                              HALL_DEMO_INVITE_CODE) as the invitation code
//   demo-logon-old-password    the account logon of "demo" with demo123
//   demo-logon-new-password    the same with demo456
// and the steps that open, confirm and close them ("password-open", ...,
// "account-centre-close").
#pragma once

void RegisterDialogActions();
