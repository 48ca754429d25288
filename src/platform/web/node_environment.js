// Under node the program sees node's environment (the five options, "87"
// for the conformance tool), as a program on POSIX sees its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (const name of Object.keys(process.env)) ENV[name] = process.env[name];
});
