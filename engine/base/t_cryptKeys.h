// The fixed AES keys and initialisation vectors of the engine's stored
// formats, kept here and nowhere else. They only obfuscate legacy formats
// (enciphered text records, the accounts file) so that those files are not
// plain text; they protect nothing, since every copy of the program carries
// them. Their values must not change: files already written depend on them.
// Never log them. Read-only data; any thread.
#pragma once

class t_cryptKeys {
 public:
  // Enciphered text records: AES-256-CBC key and initialisation vector.
  static const unsigned char kTextKey[32];
  static const unsigned char kTextIv[16];

  // Accounts file: AES-128 key, and the salt stored beside it that turns a
  // network password into the local one.
  static const unsigned char kAccountsKey[16];
  static const unsigned char kLocalPasswordSalt[16];
};
