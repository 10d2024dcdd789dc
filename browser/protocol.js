// The words of the messages between the extension and its host
// "taotu.bridge" (taotu-cli bridge): their types, their fields, the error
// codes to act on and the size limit. The host holds the same in
// cli/bridge_protocol.h; a test holds the two side by side.
'use strict';

const TaotuProtocol = Object.freeze({
  HOST: 'taotu.bridge',
  MESSAGE_LIMIT: 64 * 1024 * 1024,  // the most the host takes in one message

  type: Object.freeze({
    // to the host
    ping: 'ping',
    download: 'download',
    resume: 'resume',
    stop: 'stop',
    shop: 'shop',
    open: 'open',
    // from the host
    pong: 'pong',
    line: 'line',
    end: 'end',
    shopEnd: 'shop-end',
    opened: 'opened',
    error: 'error',
  }),

  // What an open message asks for.
  open: Object.freeze({ folder: 'folder', report: 'report' }),

  code: Object.freeze({
    badMessage: 'bad-message',
    unknownType: 'unknown-type',
    notAnItemPage: 'not-an-item-page',
    blockedPage: 'blocked-page',  // one page left out; the others run
    busy: 'busy',
    tooLarge: 'too-large',
    noSuchJob: 'no-such-job',
    jobRefused: 'job-refused',    // the job did not start; its end follows
    jobMessage: 'job-message',
    openFailed: 'open-failed',
  }),
});

if (typeof module !== 'undefined') module.exports = TaotuProtocol;
