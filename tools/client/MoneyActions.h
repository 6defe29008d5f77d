// The script's "call" steps of the money dialogs (the demo's money steps),
// each what the dialog's button does:
//   bank-open, bank-deposit-500, bank-withdraw-200, bank-close
//   shop-open, shop-buy-first, shop-close
//   gift-pack-open, gift-pack-close, exchange-open, exchange-close
//   settings-open, settings-effects-off, settings-close
//   pay-types-open, pay-types-close
//   game-bank-withdraw-100   in a room, seated: the in-game bank's withdraw
//   game-bank-refresh        the bank result's refresh, as the in-game controls do it
//   game-bank-close
#pragma once

void RegisterMoneyActions();
