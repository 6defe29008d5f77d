// The script's "call" steps of the chat (the demo's chat steps):
//   chat-open, chat-close            the chat panel
//   chat-tab-messages|channel|contacts, chat-blacklist, chat-find, chat-notices
//   chat-friend-first                the chat with the first friend of the list
//   chat-play-voice                  plays the first voice row of the page
//   chat-add-first-found             the add button of the first find result
//   chat-peer-request                a local user who is no friend asks to be one
//   horn-open, horn-send-demo        the horn dialog and a horn sent from it
//   horn-close
#pragma once

void RegisterChatActions();
