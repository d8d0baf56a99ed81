// Preloaded into the Signal K server under test: every server it opens
// listens on 127.0.0.1 only, whatever address it asks for.
const net = require('net');
const listen = net.Server.prototype.listen;
net.Server.prototype.listen = function (...args) {
  if (typeof args[0] === 'number' || (typeof args[0] === 'string' && /^\d+$/.test(args[0]))) {
    const callback = args.find((a) => typeof a === 'function');
    return callback ? listen.call(this, { port: Number(args[0]), host: '127.0.0.1' }, callback)
                    : listen.call(this, { port: Number(args[0]), host: '127.0.0.1' });
  }
  if (args[0] && typeof args[0] === 'object' && args[0].path === undefined) {
    args[0] = { ...args[0], host: '127.0.0.1' };
  }
  return listen.apply(this, args);
};
